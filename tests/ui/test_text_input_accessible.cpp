/*
 * Compares what the accessibility interface of a form field's text input reports with what the
 * input itself answers. FieldHost loads one AppTextField in a mirrored window and gives both
 * sides: text() and accessible() as a screen reader sees the input, ask() and caretOnScreen() as
 * QML sees it. Most expected positions are therefore computed at run time and do not depend on
 * fonts. Other tests send commands through the interface and check the input, the field and the
 * interface again. Each test must check that the input was found before using the host's helpers,
 * which dereference it.
 */
#include "app/view_setup.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Needed for "import Zelmora" to resolve, since the modules are linked in statically.
Q_IMPORT_QML_PLUGIN(ZelmoraPlugin)
Q_IMPORT_QML_PLUGIN(ZelmoraAppPlugin)

namespace {

// Both sentences must stay wider than the 300 px field below, or the rows named as scrolled would
// no longer scroll.
const QString latinSentence =
    QStringLiteral("a sentence far longer than the field, so that it scrolls to its end");
const QString arabicSentence =
    QStringLiteral("جملة عربية أطول بكثير من الحقل حتى يمرر النص إلى آخره عند الكتابة");

// One form field in a mirrored window, as the application lays it out, with its input.
class FieldHost {
public:
    // The options come last in the AppTextField, after its name, place, width and label, so a row
    // can add properties but not repeat one of these: QML refuses a property set twice. On a load
    // error window, field and input stay null.
    explicit FieldHost(const QByteArray& options) {
        prepareViews(engine);
        engine.loadData("import QtQuick\nimport Zelmora\n"
                        "Window { width: 420; height: 200; visible: true\n"
                        "Item { anchors.fill: parent; LayoutMirroring.enabled: true;"
                        " LayoutMirroring.childrenInherit: true\n"
                        "AppTextField { objectName: 'field'; x: 30; y: 40; width: 300;"
                        " label: 'الحقل'; " +
                        options + " }\n}}");
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
        if (window && !QTest::qWaitForWindowExposed(window))
            qWarning("field window not exposed");
        field = window ? window->findChild<QQuickItem*>("field") : nullptr;
        input = window ? window->findChild<QQuickItem*>("fieldInput") : nullptr;
    }
    // The interface belongs to Qt's accessibility cache and must not be deleted by the caller.
    QAccessibleInterface* accessible() const {
        return QAccessible::queryAccessibleInterface(input);
    }
    QAccessibleTextInterface* text() const { return accessible()->textInterface(); }
    // What the input itself answers to `call`, asked in QML as a view would.
    QVariant ask(const QString& call) const {
        // The input is the scope object, so a bare call such as "select(2, 5)" or "positionAt(4,
        // 8)" runs the input's own method.
        QQmlExpression expression(qmlContext(input), input, call);
        return expression.evaluate();
    }
    // The input's own caret rectangle at `offset`, on the screen.
    QRectF caretOnScreen(int offset) const {
        // positionToRectangle() answers in the input's coordinates while the interface reports
        // screen coordinates, so the corner is mapped. The size is taken over unchanged, which
        // holds as long as the field is not scaled.
        const QRectF local = ask(QStringLiteral("positionToRectangle(%1)").arg(offset)).toRectF();
        return QRectF(input->mapToGlobal(local.topLeft()), local.size());
    }
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    QQuickItem* field = nullptr;
    QQuickItem* input = nullptr;
};

// The interface gives whole pixels and the input fractions, so each edge and size may differ by 1:
// for an expected x of 100.5, both 100 and 101 pass.
bool withinPixel(const QRect& got, const QRectF& expected) {
    return qAbs(got.x() - expected.x()) <= 1 && qAbs(got.y() - expected.y()) <= 1 &&
           qAbs(got.width() - expected.width()) <= 1 && qAbs(got.height() - expected.height()) <= 1;
}

QString describe(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

} // namespace

// Where assistive technology finds the characters of a form's text input, and what it may do
// with its caret, selection and value: always the input's own answer, whatever the text's
// direction, scroll or mask.
class TestTextInputAccessible : public QObject {
    Q_OBJECT
private slots:
    // No screen reader runs here to make Qt switch accessibility on, so it is done once for the
    // whole class.
    void initTestCase() { QAccessible::setActive(true); }

    // Texts of both directions, masked or not, with the caret left where `caret` says (the
    // field scrolls to keep it in view).
    void characterRects_data() {
        // A caret of -1 stands for the end of the text, see showText(). The same rows serve
        // offsetsAtPoints().
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        const QByteArray latin = "textDirection: Qt.LeftToRight";
        QTest::newRow("Latin") << latin << "hello world" << 3;
        QTest::newRow("Arabic") << QByteArray() << "كلمة المرور" << 4;
        QTest::newRow("mixed") << QByteArray() << "مرحبا hello 123 عالم" << 8;
        QTest::newRow("masked Latin") << latin + "; obscure: true"
                                      << "Secret123" << 9;
        // The mask of an Arabic password runs right to left, as its characters would.
        QTest::newRow("masked Arabic") << QByteArray("obscure: true") << "سر123كلمة" << 2;
        QTest::newRow("Latin scrolled to its end") << latin << latinSentence << -1;
        QTest::newRow("Latin scrolled back") << latin << latinSentence << 5;
        QTest::newRow("Arabic scrolled to its end") << QByteArray() << arabicSentence << -1;
        QTest::newRow("masked Arabic scrolled")
            << QByteArray("obscure: true") << arabicSentence << -1;
    }

    // Each offset's rectangle is the input's own caret rectangle there.
    void characterRects() {
        QFETCH(QByteArray, options);
        QFETCH(QString, text);
        QFETCH(int, caret);
        const FieldHost host(options);
        QVERIFY(host.input);
        showText(host, text, caret);
        QAccessibleTextInterface* reading = host.text();
        // The length must be the real one for masked rows too, since the offsets below are counted
        // in characters of the text.
        QCOMPARE(reading->characterCount(), text.size());
        // The loop includes text.size(), the caret's place after the last character: "hello world"
        // has 11 characters and 12 places, 0 to 11. Offset 12 lies outside and must give an empty
        // rectangle.
        for (int offset = 0; offset <= text.size(); ++offset) {
            const QRect got = reading->characterRect(offset);
            const QRectF expected = host.caretOnScreen(offset);
            QVERIFY2(withinPixel(got, expected),
                     qPrintable(QStringLiteral("offset %1: %2, the input draws %3")
                                    .arg(offset)
                                    .arg(describe(got), describe(expected.toRect()))));
        }
        QCOMPARE(reading->characterRect(text.size() + 1), QRect());
    }

    // A point over the input gives the offset the input itself puts there; a point beside it
    // gives none.
    void offsetsAtPoints_data() { characterRects_data(); }
    void offsetsAtPoints() {
        QFETCH(QByteArray, options);
        QFETCH(QString, text);
        QFETCH(int, caret);
        const FieldHost host(options);
        QVERIFY(host.input);
        showText(host, text, caret);
        QAccessibleTextInterface* reading = host.text();
        const QRect area = host.accessible()->rect();
        const int y = area.center().y();
        // Walks along the middle line of the input in 3 px steps. Each screen point goes unchanged
        // to the interface and, mapped into the input, to positionAt(), so scrolling and direction
        // affect both answers alike.
        for (int x = area.left(); x <= area.right(); x += 3) {
            const QPointF local = host.input->mapFromGlobal(QPointF(x, y));
            const int expected =
                host.ask(QStringLiteral("positionAt(%1, %2)").arg(local.x()).arg(local.y()))
                    .toInt();
            QVERIFY2(reading->offsetAtPoint(QPoint(x, y)) == expected,
                     qPrintable(QStringLiteral("x %1: %2, the input says %3")
                                    .arg(x)
                                    .arg(reading->offsetAtPoint(QPoint(x, y)))
                                    .arg(expected)));
        }
        // Two points just outside, one beside and one above. positionAt() would still name the
        // nearest place for them, but a reader must be told that no text is there.
        QCOMPARE(reading->offsetAtPoint(QPoint(area.left() - 5, y)), -1);
        QCOMPARE(reading->offsetAtPoint(QPoint(area.center().x(), area.top() - 5)), -1);
    }

    // Selections and caret moves asked for by a reader reach the input; ones outside the text
    // change nothing. `before` is done to the input first.
    void caretAndSelection_data() {
        // What "arguments" holds depends on the action: select takes the selection's index, its
        // start and its end; add takes start and end; remove takes the index; caret takes the
        // offset. The last three columns are the input's state afterwards, and start equal to end
        // means nothing is selected.
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<int>>("arguments");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("caret");
        const QByteArray plain = "textDirection: Qt.LeftToRight";
        const QByteArray masked = "obscure: true";
        // "hello world": 11 characters, the caret after the last.
        QTest::newRow("selected in the field") << plain << "select(7, 3)"
                                               << "none" << QList<int>{} << 3 << 7 << 3;
        QTest::newRow("select forwards") << plain << ""
                                         << "select" << QList<int>{0, 2, 5} << 2 << 5 << 5;
        QTest::newRow("select backwards") << plain << ""
                                          << "select" << QList<int>{0, 7, 3} << 3 << 7 << 3;
        QTest::newRow("add a selection") << plain << ""
                                         << "add" << QList<int>{1, 4} << 1 << 4 << 4;
        QTest::newRow("select in a masked field") << masked << ""
                                                  << "select" << QList<int>{0, 0, 6} << 0 << 6 << 6;
        // End 12 is past the 11 characters, so the whole request is dropped and not cut to 2 to
        // 11: the caret stays at 11 and nothing is selected.
        QTest::newRow("select past the end") << plain << ""
                                             << "select" << QList<int>{0, 2, 12} << 11 << 11 << 11;
        QTest::newRow("select before the start")
            << plain << ""
            << "select" << QList<int>{0, -1, 4} << 11 << 11 << 11;
        // The input has a single selection, number 0, so a request for number 1 changes nothing.
        QTest::newRow("a second selection") << plain << ""
                                            << "select" << QList<int>{1, 2, 5} << 11 << 11 << 11;
        // Removing the selection clears the marking only: the text stays, and the caret keeps its
        // place at 5.
        QTest::newRow("remove the selection") << plain << "select(2, 5)"
                                              << "remove" << QList<int>{0} << 5 << 5 << 5;
        QTest::newRow("move the caret") << plain << "select(2, 5)"
                                        << "caret" << QList<int>{4} << 4 << 4 << 4;
        // The caret is at 5 already after select(2, 5), yet the move must still drop the
        // selection. Simply assigning the same cursorPosition would count as no change and leave
        // it.
        QTest::newRow("caret where it is") << plain << "select(2, 5)"
                                           << "caret" << QList<int>{5} << 5 << 5 << 5;
        QTest::newRow("move the caret in a masked field")
            << masked << ""
            << "caret" << QList<int>{0} << 0 << 0 << 0;
        QTest::newRow("caret past the end") << plain << ""
                                            << "caret" << QList<int>{12} << 11 << 11 << 11;
    }
    void caretAndSelection() {
        QFETCH(QByteArray, options);
        QFETCH(QString, before);
        QFETCH(QString, action);
        QFETCH(QList<int>, arguments);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, caret);
        const FieldHost host(options);
        QVERIFY(host.input);
        // Setting the text leaves the caret after the last character, which is why the rows that
        // change nothing expect 11.
        host.field->setProperty("text", QStringLiteral("hello world"));
        if (!before.isEmpty())
            host.ask(before);
        QAccessibleTextInterface* reading = host.text();
        // The "none" action matches no branch: that row only reads back a selection made in the
        // field.
        if (action == u"select")
            reading->setSelection(arguments[0], arguments[1], arguments[2]);
        else if (action == u"add")
            reading->addSelection(arguments[0], arguments[1]);
        else if (action == u"remove")
            reading->removeSelection(arguments[0]);
        else if (action == u"caret")
            reading->setCursorPosition(arguments[0]);

        QCOMPARE(host.input->property("selectionStart").toInt(), start);
        QCOMPARE(host.input->property("selectionEnd").toInt(), end);
        QCOMPARE(host.input->property("cursorPosition").toInt(), caret);
        QCOMPARE(host.input->property("text").toString(), QStringLiteral("hello world"));
        // Started at -1, which no row expects, so an interface that leaves them unwritten is
        // noticed. Without a selection both must equal the caret's place, as start and end do in
        // those rows.
        int readStart = -1;
        int readEnd = -1;
        reading->selection(0, &readStart, &readEnd);
        QCOMPARE(readStart, start);
        QCOMPARE(readEnd, end);
        QCOMPARE(reading->selectionCount(), start == end ? 0 : 1);
        QCOMPARE(reading->cursorPosition(), caret);
    }

    // A value a reader sets is an edit the form learns of, as if typed; a read-only input keeps
    // its text.
    void valueFromReader_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("replaced") << false << "علي"
                                  << "علي";
        QTest::newRow("emptied") << false << ""
                                 << "";
        QTest::newRow("read-only") << true << "علي"
                                   << "hello world";
    }
    void valueFromReader() {
        QFETCH(bool, readOnly);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const FieldHost host("textDirection: Qt.LeftToRight");
        QVERIFY(host.input);
        host.field->setProperty("text", QStringLiteral("hello world"));
        // A selection is made first to show that the value replaces the whole text. Typed over the
        // selection, it would give "he" + "علي" + "o world" instead.
        host.ask(QStringLiteral("select(2, 4)"));
        host.input->setProperty("readOnly", readOnly);
        // Created after the first text is set, so only the reader's change is counted: one edit
        // when it is accepted, none when the input is read-only.
        QSignalSpy edits(host.field, SIGNAL(edited(QString)));
        QCOMPARE(host.accessible()->state().readOnly, readOnly);
        QCOMPARE(host.accessible()->state().editable, !readOnly);

        host.accessible()->setText(QAccessible::Value, value);
        QCOMPARE(host.field->property("text").toString(), expected);
        QCOMPARE(host.accessible()->text(QAccessible::Value), expected);
        QCOMPARE(edits.size(), readOnly ? 0 : 1);
        if (!readOnly)
            QCOMPARE(edits.first().first().toString(), expected);
    }

    // The input is read by its field's label, and by the validator's message once one shows.
    void nameAndDescription() {
        // The text starts empty and is too short from the beginning, but the message is held back
        // until showErrors is set. "علي" has 3 characters, which the validator accepts, so the
        // description empties again.
        const FieldHost host("validator: function(text) { return text.length < 3 ?"
                             " 'قصير جدا' : '' }");
        QVERIFY(host.input);
        QCOMPARE(host.accessible()->text(QAccessible::Name), QStringLiteral("الحقل"));
        QCOMPARE(host.accessible()->text(QAccessible::Description), QString());
        QVERIFY(!host.accessible()->state().passwordEdit);
        host.field->setProperty("showErrors", true);
        QCOMPARE(host.accessible()->text(QAccessible::Description), QStringLiteral("قصير جدا"));
        host.field->setProperty("text", QStringLiteral("علي"));
        QCOMPARE(host.accessible()->text(QAccessible::Description), QString());
    }

private:
    // Sets the text and leaves the caret at `caret` (-1: after the last character) once the field
    // has drawn it.
    static void showText(const FieldHost& host, const QString& text, int caret) {
        // The order matters: setting the text moves the caret, and a position beyond the current
        // text would be refused, so the caret is placed last. The short wait lets the field scroll
        // and draw before rectangles are compared.
        host.input->forceActiveFocus();
        host.field->setProperty("text", text);
        host.input->setProperty("cursorPosition", caret < 0 ? int(text.size()) : caret);
        QVERIFY(QTest::qWaitForWindowExposed(host.window));
        QTest::qWait(50);
    }
};

QTEST_MAIN(TestTextInputAccessible)
#include "test_text_input_accessible.moc"
