/*
 * Presents a Qt Quick text input to assistive technology as a one-line editable text. install()
 * registers a factory, through which Qt gets a TextInputAccessible for each such input. Reading
 * goes through the attached InputReading, which supplies the name, the description and the text as
 * shown; caret, selection and edits go through input-method queries and events. Positions on
 * screen come from ShownLine, which lays the shown text out again and aligns it with the input's
 * real caret. Offsets into the text read count in the shown text, while caret and selection
 * offsets are checked against the typed length.
 */
#include "app/text_input_accessible.h"

#include "app/input_reading.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QQuickWindow>
#include <QTextBoundaryFinder>
#include <QTextLayout>

namespace {

// Qt asks with the object's class name and then with those of its base classes, so types derived
// from the input are matched too. Null lets Qt go on looking elsewhere.
QAccessibleInterface* makeFor(const QString& className, QObject* object) {
    if (className == QLatin1String("QQuickTextInput")) {
        if (auto* item = qobject_cast<QQuickItem*>(object))
            return new TextInputAccessible(item);
    }
    return nullptr;
}

// Characters fall to the default, a grapheme, so a letter and its combining marks stay one piece.
// Line, paragraph and whole-text requests are answered in pieceAt() before this is reached.
QTextBoundaryFinder::BoundaryType finderType(QAccessible::TextBoundaryType type) {
    switch (type) {
    case QAccessible::WordBoundary:
        return QTextBoundaryFinder::Word;
    case QAccessible::SentenceBoundary:
        return QTextBoundaryFinder::Sentence;
    default:
        return QTextBoundaryFinder::Grapheme;
    }
}

// The piece of `text` of the given kind that holds `offset`. A single-line input is one line
// and one paragraph.
QString pieceAt(const QString& text, int offset, QAccessible::TextBoundaryType type, int* start,
                int* end) {
    *start = -1;
    *end = -1;
    // The offset just past the last character is accepted, since a caret can stand there; both
    // ends stay -1 for a refused offset.
    if (offset < 0 || offset > text.size())
        return {};
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary ||
        type == QAccessible::NoBoundary) {
        *start = 0;
        *end = int(text.size());
        return text;
    }
    // No character follows the end, so there is no word, sentence or character to return there,
    // though the line above still is.
    if (offset == text.size())
        return {};
    QTextBoundaryFinder finder(finderType(type), text);
    finder.setPosition(offset);
    // In "ab cd" a word asked for at offset 4 goes back to boundary 3 and on to boundary 5, giving
    // "cd". An offset already on a boundary is itself the start.
    int from = offset;
    if (!finder.isAtBoundary())
        from = int(finder.toPreviousBoundary());
    // Looking back moved the finder, so the search forward starts from the offset again.
    finder.setPosition(offset);
    const int to = int(finder.toNextBoundary());
    *start = qMax(0, from);
    *end = to < 0 ? int(text.size()) : to;
    return text.mid(*start, *end - *start);
}

// The direction the input lays its shown text out in: that of the typed text's first strong
// character (so a password's mask runs as its characters would), else the keyboard's.
Qt::LayoutDirection layoutDirectionOf(const QString& typed) {
    // Digits, spaces and punctuation decide nothing and are passed over: "12 abc" runs left to
    // right because of the "a".
    for (const QChar c : typed) {
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return QGuiApplication::inputMethod()->inputDirection() == Qt::RightToLeft ? Qt::RightToLeft
                                                                               : Qt::LeftToRight;
}

// The input's shown text on its one line, where the input draws it. The input tells no caret
// place but its current one, so the line is laid out again as the input lays it out (its font
// and direction, unwrapped, with the input's choice of design metrics) and lined up on that
// caret, which also carries the scroll and the alignment.
class ShownLine {
public:
    ShownLine(const QQuickItem& input, const QString& shown)
        : _layout(shown, input.inputMethodQuery(Qt::ImFont).value<QFont>()),
          _caret(input.inputMethodQuery(Qt::ImCursorRectangle).toRectF()) {
        QTextOption option;
        // Taken from the typed text and not the shown one, because mask characters have no strong
        // direction.
        option.setTextDirection(
            layoutDirectionOf(input.inputMethodQuery(Qt::ImSurroundingText).toString()));
        option.setWrapMode(QTextOption::NoWrap);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        option.setUseDesignMetrics(QQuickWindow::textRenderType() !=
                                   QQuickWindow::NativeTextRendering);
        _layout.setTextOption(option);
        _layout.beginLayout();
        _line = _layout.createLine();
        if (_line.isValid())
            _line.setLineWidth(qMax(0.0, input.width()));
        _layout.endLayout();
        // If the input draws its caret at x 50 and this layout puts the same offset at 42, the
        // shift is 8, and an offset laid out at 60 is reported at 68. offsetAt() subtracts the
        // same shift.
        if (_line.isValid())
            _shift =
                _caret.x() - _line.cursorToX(input.inputMethodQuery(Qt::ImCursorPosition).toInt());
    }

    // The caret's rectangle before `offset`, in the input's coordinates.
    QRectF caretAt(int offset) const {
        if (!_line.isValid())
            return {};
        return {_shift + _line.cursorToX(offset), _caret.y(), _caret.width(), _caret.height()};
    }
    // The offset a caret placed at `x` would take.
    int offsetAt(qreal x) const { return _line.isValid() ? _line.xToCursor(x - _shift) : 0; }

private:
    QTextLayout _layout;
    // Refers into _layout, so the two must live and stay together.
    QTextLine _line;
    QRectF _caret;
    qreal _shift = 0;
};

} // namespace

// The base class holds the item by a guarded pointer, so input() turns null once the item is
// destroyed; that is why the methods test it.
TextInputAccessible::TextInputAccessible(QQuickItem* input) : QAccessibleObject(input) {}

void TextInputAccessible::install() {
    // Repeated calls leave the factory registered once.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&makeFor);
}

QString TextInputAccessible::shownText() const {
    const InputReading* reading = InputReading::of(object());
    return reading ? reading->shownText() : QString();
}

bool TextInputAccessible::hidden() const {
    const InputReading* reading = InputReading::of(object());
    return reading && reading->hidden();
}

// A missing item answers 0 to each query, so caret and anchor are equal and no selection is
// reported.
int TextInputAccessible::queried(Qt::InputMethodQuery query) const {
    QQuickItem* item = input();
    return item ? item->inputMethodQuery(query).toInt() : 0;
}

int TextInputAccessible::typedLength() const {
    QQuickItem* item = input();
    return item ? int(item->inputMethodQuery(Qt::ImSurroundingText).toString().size()) : 0;
}

void TextInputAccessible::placeCaret(int anchor, int caret) {
    QQuickItem* item = input();
    if (!item)
        return;
    const auto select = [item](int from, int to) {
        // The attribute takes a start and a signed length, and the caret lands at their sum:
        // anchor 5 and caret 2 are sent as 5 and -3.
        QInputMethodEvent event(
            {}, {QInputMethodEvent::Attribute(QInputMethodEvent::Selection, from, to - from)});
        QCoreApplication::sendEvent(item, &event);
    };
    // A selection that collapses where the caret already is leaves the input's drawing and its
    // selection properties as they were (Qt 6.4): the caret first steps into the selection.
    const int caretNow = queried(Qt::ImCursorPosition);
    const int anchorNow = queried(Qt::ImAnchorPosition);
    if (anchor == caret && caret == caretNow && anchorNow != caretNow) {
        // With the anchor at 2 and the caret at 5, the caret goes to 4 and then back to 5.
        // Stepping towards the anchor keeps it inside the text.
        const int step = caretNow + (anchorNow > caretNow ? 1 : -1);
        select(step, step);
    }
    select(anchor, caret);
}

QAccessibleInterface* TextInputAccessible::parent() const {
    QQuickItem* item = input();
    if (!item)
        return nullptr;
    // The nearest ancestor that assistive technology sees: one that declares a role of its own,
    // else the window.
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        // The content item is the root of the window's items, so reaching it means no ancestor
        // qualified and the window is the parent.
        if (item->window() && up == item->window()->contentItem())
            break;
        QAccessibleInterface* candidate = QAccessible::queryAccessibleInterface(up);
        if (candidate && candidate->role() != QAccessible::Client)
            return candidate;
    }
    return item->window() ? QAccessible::queryAccessibleInterface(item->window()) : nullptr;
}

QWindow* TextInputAccessible::window() const {
    QQuickItem* item = input();
    return item ? item->window() : nullptr;
}

QString TextInputAccessible::text(QAccessible::Text kind) const {
    const InputReading* reading = InputReading::of(object());
    if (!reading)
        return {};
    switch (kind) {
    case QAccessible::Name:
        return reading->name();
    case QAccessible::Description:
        return reading->description();
    case QAccessible::Value:
        return reading->shownText();
    default:
        return {};
    }
}

// Only the value can be set, and not on a read-only input; other requests are ignored.
void TextInputAccessible::setText(QAccessible::Text kind, const QString& text) {
    QQuickItem* item = input();
    if (kind != QAccessible::Value || !item || item->inputMethodQuery(Qt::ImReadOnly).toBool())
        return;
    // As an input method commits it, so the form hears of the edit as of one typed.
    placeCaret(0, 0);
    QInputMethodEvent replacement;
    // The range replaced is counted from the caret. With the caret at 0, start 0 and length 5
    // cover all of "hello". The typed length is used because that is what the input holds,
    // whatever it shows.
    replacement.setCommitString(text, 0, typedLength());
    QCoreApplication::sendEvent(item, &replacement);
}

QRect TextInputAccessible::rect() const {
    QQuickItem* item = input();
    if (!item || !item->window())
        return {};
    const QRectF local(0, 0, item->width(), item->height());
    // The item's rectangle goes to the scene first, which takes in the transforms of its
    // ancestors, and then to the screen, where assistive technology expects it.
    const QRectF scene = item->mapRectToScene(local);
    const QPoint topLeft = item->window()->mapToGlobal(scene.topLeft().toPoint());
    return QRect(topLeft, scene.size().toSize());
}

QAccessible::State TextInputAccessible::state() const {
    QAccessible::State state;
    QQuickItem* item = input();
    if (!item) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.focused = item->hasActiveFocus();
    state.invisible = !item->isVisible();
    state.disabled = !item->isEnabled();
    state.editable = !item->inputMethodQuery(Qt::ImReadOnly).toBool();
    state.readOnly = !state.editable;
    // Follows the reading's current answer, so a password that the user reveals is no longer
    // announced as a password field.
    state.passwordEdit = hidden();
    state.selectableText = true;
    return state;
}

void* TextInputAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The base class does not know of the text interface. The cast must come before the conversion
    // to void*, because the second base lies at another address within the object.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleObject::interface_cast(type);
}

// Reports the ends in ascending order whichever way the selection was made: caret 2 and anchor 5
// give 2 and 5. An unknown index gives an empty range at 0.
void TextInputAccessible::selection(int index, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    if (index != 0 || !object())
        return;
    const int caret = queried(Qt::ImCursorPosition);
    const int anchor = queried(Qt::ImAnchorPosition);
    *startOffset = qMin(caret, anchor);
    *endOffset = qMax(caret, anchor);
}

int TextInputAccessible::selectionCount() const {
    return queried(Qt::ImCursorPosition) != queried(Qt::ImAnchorPosition) ? 1 : 0;
}

// The input holds a single selection, so adding one replaces the present one.
void TextInputAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void TextInputAccessible::removeSelection(int index) {
    if (index == 0) {
        // The selection collapses onto the caret, which is the case for which placeCaret() takes
        // its extra step.
        const int caret = queried(Qt::ImCursorPosition);
        placeCaret(caret, caret);
    }
}

// Offsets outside the typed text are ignored, not clamped. The end offset becomes the caret, so a
// start beyond the end selects backwards.
void TextInputAccessible::setSelection(int index, int startOffset, int endOffset) {
    if (index == 0 && withinText(startOffset) && withinText(endOffset))
        placeCaret(startOffset, endOffset);
}

int TextInputAccessible::cursorPosition() const {
    return queried(Qt::ImCursorPosition);
}

void TextInputAccessible::setCursorPosition(int position) {
    if (withinText(position))
        placeCaret(position, position);
}

QString TextInputAccessible::text(int startOffset, int endOffset) const {
    const QString shown = shownText();
    // An end beyond the text is cut off: 3 to 9 in "hello" gives "lo".
    if (startOffset < 0 || endOffset < startOffset || startOffset > shown.size())
        return {};
    return shown.mid(startOffset, endOffset - startOffset);
}

QString TextInputAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                              int* startOffset, int* endOffset) const {
    const QString shown = shownText();
    int start = 0;
    int end = 0;
    pieceAt(shown, offset, type, &start, &end);
    // A start of 0 means the piece is the first one, and -1 that no piece was found. Otherwise the
    // character before the start belongs to the piece wanted: for the word at 4 in "ab cd", that
    // is the space at 2.
    if (start <= 0) {
        *startOffset = -1;
        *endOffset = -1;
        return {};
    }
    return pieceAt(shown, start - 1, type, startOffset, endOffset);
}

QString TextInputAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                             int* startOffset, int* endOffset) const {
    const QString shown = shownText();
    int start = 0;
    int end = 0;
    pieceAt(shown, offset, type, &start, &end);
    // The piece's end is where the next one starts, so an end at the text's length leaves nothing
    // to return.
    if (end < 0 || end >= shown.size()) {
        *startOffset = -1;
        *endOffset = -1;
        return {};
    }
    return pieceAt(shown, end, type, startOffset, endOffset);
}

QString TextInputAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type,
                                          int* startOffset, int* endOffset) const {
    return pieceAt(shownText(), offset, type, startOffset, endOffset);
}

int TextInputAccessible::characterCount() const {
    return int(shownText().size());
}

QRect TextInputAccessible::characterRect(int offset) const {
    QQuickItem* item = input();
    const QString shown = shownText();
    // The length itself is a valid offset, as the place is that of a caret before the offset.
    if (!item || !item->window() || offset < 0 || offset > shown.size())
        return {};
    const QRectF scene = item->mapRectToScene(ShownLine(*item, shown).caretAt(offset));
    return QRect(item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

int TextInputAccessible::offsetAtPoint(const QPoint& point) const {
    QQuickItem* item = input();
    if (!item || !item->window())
        return -1;
    const QPointF local = item->mapFromScene(item->window()->mapFromGlobal(point));
    // Outside the input there is no offset, but a point inside it and beside the text still gets
    // the nearest one.
    if (!QRectF(0, 0, item->width(), item->height()).contains(local))
        return -1;
    return ShownLine(*item, shownText()).offsetAt(local.x());
}

QString TextInputAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = offset;
    *endOffset = offset;
    // No formatting is reported, and the empty range at the offset says so.
    return {};
}
