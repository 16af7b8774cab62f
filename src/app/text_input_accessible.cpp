/*
 * Presents Qt Quick's single-line text input to assistive technology as an editable text object.
 * install() registers a factory with Qt, which then creates one adapter for each matching item on
 * request. The adapter keeps no copy of the text or the cursor: it reads and writes the item's
 * properties and calls its methods by name, so each answer reflects the item at that moment.
 * Reading goes through shownText(), whereas setText writes the real text. Methods check that the
 * item still exists, since a client may hold the interface longer than the item lives.
 */
#include "app/text_input_accessible.h"

#include <QQuickWindow>
#include <QTextBoundaryFinder>

namespace {

constexpr int echoModeNormal = 0;

// Returning null lets Qt go on to its other factories, so objects of other classes keep their
// usual interfaces.
QAccessibleInterface* makeFor(const QString& className, QObject* object) {
    if (className == QLatin1String("QQuickTextInput")) {
        if (auto* item = qobject_cast<QQuickItem*>(object))
            return new TextInputAccessible(item);
    }
    return nullptr;
}

// Line, paragraph and whole-text requests are answered in pieceAt before this is reached; what is
// left over, including single characters, is split by grapheme.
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
    // Both offsets stay at -1 here, which is how the callers recognise that there is no piece.
    if (offset < 0 || offset > text.size())
        return {};
    // These kinds accept an offset equal to the length, so a cursor behind the last character
    // still gets the whole line.
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary ||
        type == QAccessible::NoBoundary) {
        *start = 0;
        *end = int(text.size());
        return text;
    }
    // No word, sentence or character starts at the end of the text.
    if (offset == text.size())
        return {};
    QTextBoundaryFinder finder(finderType(type), text);
    finder.setPosition(offset);
    int from = offset;
    // In "ab cd" with word boundaries, offset 4 lies inside a word and moves back to 3, and the
    // next boundary is 5, giving "cd". Offset 3 is a boundary already and stays; stepping back
    // from it would take in the piece before.
    if (!finder.isAtBoundary())
        from = int(finder.toPreviousBoundary());
    // The search backwards moved the finder, so it is set to the offset again before looking for
    // the end.
    finder.setPosition(offset);
    const int to = int(finder.toNextBoundary());
    *start = qMax(0, from);
    *end = to < 0 ? int(text.size()) : to;
    return text.mid(*start, *end - *start);
}

} // namespace

TextInputAccessible::TextInputAccessible(QQuickItem* input) : QAccessibleObject(input) {}

void TextInputAccessible::install() {
    // Guards against registering the same factory twice when install() is called again.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&makeFor);
}

// displayText holds what the field shows, with mask characters in password mode, so the text
// functions do not read out a hidden password.
QString TextInputAccessible::shownText() const {
    return object() ? object()->property("displayText").toString() : QString();
}

// Every echo mode but the normal one counts as hidden, and state() reports such a field as a
// password edit.
bool TextInputAccessible::hidden() const {
    return object() && object()->property("echoMode").toInt() != echoModeNormal;
}

QAccessibleInterface* TextInputAccessible::parent() const {
    QQuickItem* item = input();
    if (!item)
        return nullptr;
    // The nearest ancestor that assistive technology sees: one that declares a role of its own,
    // else the window.
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        // The content item is the root of the window's items and stands for the window itself, so
        // the walk stops there and the window's interface is used.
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
    if (!object())
        return {};
    switch (kind) {
    case QAccessible::Name:
        return object()->property("accessibleName").toString();
    case QAccessible::Description:
        return object()->property("accessibleDescription").toString();
    case QAccessible::Value:
        return shownText();
    default:
        return {};
    }
}

// Only the value can be set, and a read-only field ignores the request.
void TextInputAccessible::setText(QAccessible::Text kind, const QString& text) {
    if (kind == QAccessible::Value && object() && !object()->property("readOnly").toBool())
        object()->setProperty("text", text);
}

QRect TextInputAccessible::rect() const {
    QQuickItem* item = input();
    if (!item || !item->window())
        return {};
    const QRectF local(0, 0, item->width(), item->height());
    // Mapping the whole rectangle, not just its corner, carries the scale of ancestors into the
    // reported size. Only the corner then needs moving to screen coordinates.
    const QRectF scene = item->mapRectToScene(local);
    const QPoint topLeft = item->window()->mapToGlobal(scene.topLeft().toPoint());
    return QRect(topLeft, scene.size().toSize());
}

QAccessible::State TextInputAccessible::state() const {
    QAccessible::State state;
    QQuickItem* item = input();
    // With the item gone, the state says invalid and nothing else, telling clients to drop the
    // object.
    if (!item) {
        state.invalid = true;
        return state;
    }
    state.focusable = true;
    state.focused = item->hasActiveFocus();
    state.invisible = !item->isVisible();
    state.disabled = !item->isEnabled();
    state.editable = !item->property("readOnly").toBool();
    state.readOnly = !state.editable;
    state.passwordEdit = hidden();
    state.selectableText = true;
    return state;
}

void* TextInputAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast comes before the conversion to void* because the text interface is a separate base
    // class whose address may differ from that of `this`.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleObject::interface_cast(type);
}

void TextInputAccessible::selection(int index, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    // The field has one selection at most, so any index but 0 yields the empty range 0 to 0.
    if (index != 0 || !object())
        return;
    *startOffset = object()->property("selectionStart").toInt();
    *endOffset = object()->property("selectionEnd").toInt();
}

int TextInputAccessible::selectionCount() const {
    if (!object())
        return 0;
    // Equal ends mean that nothing is selected.
    return object()->property("selectionStart").toInt() !=
                   object()->property("selectionEnd").toInt()
               ? 1
               : 0;
}

// There is no second selection to add, so this replaces the current one.
void TextInputAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void TextInputAccessible::removeSelection(int index) {
    if (index == 0 && object())
        QMetaObject::invokeMethod(object(), "deselect");
}

void TextInputAccessible::setSelection(int index, int startOffset, int endOffset) {
    if (index == 0 && object())
        QMetaObject::invokeMethod(object(), "select", Q_ARG(int, startOffset),
                                  Q_ARG(int, endOffset));
}

int TextInputAccessible::cursorPosition() const {
    return object() ? object()->property("cursorPosition").toInt() : 0;
}

void TextInputAccessible::setCursorPosition(int position) {
    if (object())
        object()->setProperty("cursorPosition", position);
}

QString TextInputAccessible::text(int startOffset, int endOffset) const {
    const QString shown = shownText();
    // An end beyond the text is allowed and cut off: for "hello", 3 to 99 gives "lo". A start
    // equal to the length gives an empty string.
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
    // Covers two cases: -1 when there is no piece at the offset, and 0 when that piece is the
    // first. For "ab cd" by words at offset 4 the piece starts at 3, so the one holding offset 2
    // is returned: the space, 2 to 3.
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
    // The counterpart at the other end: no piece at the offset, or one that reaches the end of the
    // text. In "ab cd" by words, offset 0 ends at 2, and the space at 2 to 3 is returned. A line
    // request finds nothing after it, as its piece is the whole text.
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

// Counts UTF-16 units of the shown text, the same units the offsets use.
int TextInputAccessible::characterCount() const {
    return int(shownText().size());
}

QRect TextInputAccessible::characterRect(int offset) const {
    QQuickItem* item = input();
    if (!item || !item->window())
        return {};
    QRectF local;
    QMetaObject::invokeMethod(item, "positionToRectangle", Q_RETURN_ARG(QRectF, local),
                              Q_ARG(int, offset));
    // The input answers in its own coordinates, so the rectangle takes the same way to the screen
    // as in rect().
    const QRectF scene = item->mapRectToScene(local);
    return QRect(item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

int TextInputAccessible::offsetAtPoint(const QPoint& point) const {
    QQuickItem* item = input();
    if (!item || !item->window())
        return -1;
    // Runs the mapping of characterRect backwards: from the screen to the window, then into the
    // item.
    const QPointF local = item->mapFromScene(item->window()->mapFromGlobal(point));
    // Stays -1, meaning no offset, if the call does not deliver a position.
    int position = -1;
    QMetaObject::invokeMethod(item, "positionAt", Q_RETURN_ARG(int, position),
                              Q_ARG(qreal, local.x()), Q_ARG(qreal, local.y()));
    return position;
}

QString TextInputAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = offset;
    *endOffset = offset;
    return {};
}
