// The trace view's mirror over any sequence of trace changes and showings: the input's first two
// bytes choose the trace's limits (small, so that lines are dropped all the time), the rest are
// operations: replace the last line, append a line (of bytes from the input), show or hide the
// view, show or hide its window. Whenever the view is on screen it must show exactly the trace;
// whenever it is not, it must hold no text.
#include "controls/TraceMirror.h"
#include "link/RxTrace.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QApplication &application()
{
    static int argc = 1;
    static char name[] = "trace_mirror";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void checkView(const QPlainTextEdit &view, const RxTrace &trace)
{
    const QTextDocument &document = *view.document();
    if (!view.isVisible()) {
        check(document.characterCount() == 1);
        return;
    }
    // Block by block, as the view holds it: toPlainText() gives a no-break space (byte 0xA0) back
    // as a plain space, so the whole text would differ where the view is right.
    check(document.blockCount() == trace.lineCount());
    QTextBlock block = document.firstBlock();
    for (qsizetype i = 0; i < trace.lineCount(); ++i, block = block.next())
        check(block.text() == TraceMirror::displayText(trace.line(i)));
}

} // namespace

// Fonts are looked up once by the platform and kept until the process ends; that is no leak of
// the view's or the mirror's.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    application();
    if (size < 2)
        return 0;
    RxTrace trace(RxTrace::Limits{1 + data[0] % 64, 16 * data[1]});
    QWidget window;
    auto *view = new QPlainTextEdit(&window);
    view->hide();
    TraceMirror mirror(view);
    mirror.follow(&trace);
    window.show();

    size_t at = 2;
    while (at < size) {
        const uint8_t op = data[at++];
        const size_t length = std::min<size_t>(op >> 3, size - at);
        const QByteArray line(reinterpret_cast<const char *>(data + at), qsizetype(length));
        switch (op & 7) {
        case 0:
        case 1:
            trace.setLastLine(line);
            at += length;
            break;
        case 2:
        case 3:
            trace.appendLine(op & 1 ? line.repeated(40) : line);
            at += length;
            break;
        case 4:
            view->setVisible(!view->isVisible());
            break;
        case 5:
            window.setVisible(!window.isVisible());
            break;
        default:
            checkView(*view, trace);
            break;
        }
    }
    checkView(*view, trace);
    return 0;
}
