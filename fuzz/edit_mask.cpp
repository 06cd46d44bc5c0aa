// Typed and pasted text through the edit mask: a mask from the input (or the phone number's
// mask), then a sequence of key presses, pastes, input-method commits, cursor moves and values
// from outside, sent to a real line editor on the offscreen platform. Every position of the mask
// must stay present with its literals in place, and the value the field receives must lay out
// again to the same value.
//
// Input: byte 0 is the mask's length (0: the phone number's mask), then the mask's bytes, then
// the operations.
#include "controls/MaskEdit.h"
#include "storage/EditMask.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "edit_mask: %s\n", what);
    std::abort();
}

QApplication &application()
{
    static int argc = 1;
    static char name[] = "edit_mask";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Mask bytes map mostly to mask codes and separators; the rest stand for characters of their own,
// a few of them outside Latin-1.
QChar maskChar(uint8_t b)
{
    static const QString codes = QStringLiteral("09#LlAaCc\\<>!;_-() /");
    if (b < 0xC0)
        return codes[b % codes.size()];
    static const QString others =
        QStringLiteral("äß€\u00A0\uFFFF\t") + QChar(0xD83D) + QChar(0xDE00);
    return b < 0xC8 ? others[b - 0xC0] : QChar(b);
}

QChar typedChar(uint8_t b)
{
    static const QString chars =
        QStringLiteral("0123456789aZ+-_ äß€;,\t\n") + QChar(0xD83D) + QChar(0xDE00) + QChar(0x0301);
    return b < 0x80 ? QChar(b) : chars[b % chars.size()];
}

QString textOf(size_t n, const uint8_t *&p, const uint8_t *end)
{
    QString text;
    while (n-- > 0 && p < end)
        text += typedChar(*p++);
    return text;
}

QString textFrom(const uint8_t *&p, const uint8_t *end)
{
    return textOf(p < end ? *p++ % 32 : 0, p, end);
}

void press(MaskEdit &edit, int key, Qt::KeyboardModifiers modifiers, const QString &text = {})
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(&edit, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(&edit, &up);
}

void checkMask(const EditMask &mask, const QString &value)
{
    const QString text = mask.editText(value);
    if (text.size() != mask.length() || mask.displayText(value).size() != mask.length())
        fault("a laid-out value does not fill the mask");
    const QString received = mask.value(text);
    if (mask.value(mask.editText(received)) != received)
        fault("a received value lays out to another value");
}

} // namespace

// Fonts are looked up once by the platform and kept until the process ends; that is no leak of
// the editor's.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    application();
    const uint8_t *p = data;
    const uint8_t *const end = data + size;
    QString maskText;
    const size_t maskLength = p < end ? *p++ % 48 : 0;
    for (size_t i = 0; i < maskLength && p < end; ++i)
        maskText += maskChar(*p++);
    if (maskText.isEmpty())
        maskText = QStringLiteral("99999999999999999999;0;_");
    const EditMask mask(maskText);
    for (int i = -2; i <= mask.length() + 1; ++i) {
        (void)mask.isLiteral(i);
        (void)mask.accepts(i, u'5');
        if (mask.nextEditable(i) < qBound(0, i, mask.length()))
            fault("the next editable position lies before the position");
        if (mask.previousEditable(i) > qBound(-1, i, mask.length() - 1))
            fault("the previous editable position lies after the position");
    }

    const QString literals = mask.editText(QString());
    MaskEdit edit;
    edit.setMask(mask);
    static const int keys[] = {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right,
                               Qt::Key_Home,      Qt::Key_End,    Qt::Key_K,    Qt::Key_A,
                               Qt::Key_V,         Qt::Key_X,      Qt::Key_Z,    Qt::Key_Insert,
                               Qt::Key_U,         Qt::Key_W,      Qt::Key_Y,    Qt::Key_Return};
    static const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier, Qt::ShiftModifier,
                                                      Qt::ControlModifier,
                                                      Qt::ControlModifier | Qt::ShiftModifier};
    while (p < end) {
        const uint8_t op = *p++;
        const uint8_t arg = p < end ? *p++ : 0;
        switch (op % 6) {
        case 0: { // a typed character
            const QChar c = typedChar(arg);
            press(edit, c.isLetterOrNumber() ? int(c.toUpper().unicode()) : int(Qt::Key_unknown),
                  op & 0x80 ? Qt::ShiftModifier : Qt::NoModifier, QString(c));
            break;
        }
        case 1: { // an editing or moving key, with or without Shift and Ctrl
            const Qt::KeyboardModifiers m = modifiers[(arg >> 4) % 4];
            const int key = keys[arg % 16];
            const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
            const QString text =
                letter && !(m & Qt::ControlModifier) ? QString(QChar(key)).toLower() : QString();
            press(edit, key, m, text);
            break;
        }
        case 2: // a paste of any text
            QApplication::clipboard()->setText(textFrom(p, end));
            press(edit, Qt::Key_V, Qt::ControlModifier);
            break;
        case 3: { // an input method's commit, with a preedit string around it
            QInputMethodEvent event(op & 0x80 ? QStringLiteral("x") : QString(), {});
            event.setCommitString(textFrom(p, end), int(arg % 5) - 2, int(arg / 5 % 3));
            QApplication::sendEvent(&edit, &event);
            break;
        }
        case 4: // the cursor or a selection set by the mouse
            if (op & 0x80)
                edit.setSelection(int(arg % 64) - 8, int(op >> 3 & 0x0F) - 4);
            else
                edit.setCursorPosition(int(arg % 64) - 8);
            break;
        default: { // a value from outside: a stored row or a download
            const QString value = textOf(arg % 32, p, end);
            checkMask(mask, value);
            edit.setValue(value);
            break;
        }
        }
        if (mask.isEmpty())
            continue; // without a mask the editor is a plain line editor
        const QString text = edit.text();
        if (text.size() != mask.length())
            fault("the editor does not hold every position of the mask");
        for (int i = 0; i < mask.length(); ++i) {
            if (mask.isLiteral(i) && text[i] != literals[i])
                fault("a literal of the mask was overwritten");
        }
        checkMask(mask, edit.value());
    }
    return 0;
}
