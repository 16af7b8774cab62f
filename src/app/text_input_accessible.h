#pragma once

#include <QAccessibleObject>
#include <QAccessibleTextInterface>
#include <QPointer>
#include <QQuickItem>

// What assistive technology reads from a form's text input. It gives the text as the input
// shows it, so a hidden password reaches a screen reader only as mask characters, as native
// toolkits do; a shown one reads as typed. The input's QML declares what it is read by (an
// attached InputReading: name, description, shown text, hidden); an input that declares none
// reads as empty. The input itself is reached through its input-method queries and events only.
class TextInputAccessible : public QAccessibleObject, public QAccessibleTextInterface {
public:
    explicit TextInputAccessible(QQuickItem* input);

    // Installs the factory that makes this interface for every QQuickTextInput.
    static void install();

    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QWindow* window() const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString& text) override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::EditableText; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleTextInterface
    void selection(int index, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int index) override;
    void setSelection(int index, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QQuickItem* input() const { return qobject_cast<QQuickItem*>(object()); }
    QString shownText() const;
    bool hidden() const;
    int queried(Qt::InputMethodQuery query) const;
    // The length of the text as typed, which the input's own offsets count in.
    int typedLength() const;
    bool withinText(int offset) const { return offset >= 0 && offset <= typedLength(); }
    // Selects from `anchor` to `caret`, or only places the caret when they are equal.
    void placeCaret(int anchor, int caret);
};
