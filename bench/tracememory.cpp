// Resident memory of a trace at its bound, in the name list window, with the trace view shown
// and hidden. Each case runs in a process of its own (the program starts itself once a case),
// so freed memory of one case does not hide the growth of the next.
//
//   build/bench/bench_tracememory            all cases, one line each
//   build/bench/bench_tracememory <case>     one case: short, mixed or long lines; shown or
//                                            hidden, or shown-then-hidden
#include "link/RxTrace.h"
#include "namelist/F_namen.h"
#include "settings/ProgramDir.h"
#include "shell/Application.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// VmRSS and VmHWM in KiB.
QPair<qint64, qint64> residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    qint64 rss = 0;
    qint64 hwm = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2 && parts[0] == "VmRSS:")
                rss = parts[1].toLongLong();
            if (parts.size() >= 2 && parts[0] == "VmHWM:")
                hwm = parts[1].toLongLong();
        }
    }
    return {rss, hwm};
}

// Adapter replies of the given length, a carriage return after each: three times what the
// trace holds, so that it has been dropping its oldest lines for a while.
QByteArray traffic(qsizetype lineLength)
{
    const qsizetype perLine = lineLength + 1;
    const qsizetype lines =
        3 * std::min(RxTrace::kMaxLines, RxTrace::kMaxBytes / std::max<qsizetype>(lineLength, 1));
    QByteArray out;
    out.reserve(lines * perLine);
    for (qsizetype i = 0; i < lines; ++i) {
        QByteArray line =
            "ATNSName" + QByteArray::number(i % 1000) + ";0301234" + QByteArray::number(i);
        line = line.leftJustified(lineLength, 'x', true);
        out += line;
        out += '\r';
    }
    return out;
}

int runCase(int argc, char **argv, const QString &name)
{
    const QStringList parts = name.split(u'-');
    const QString shape = parts.value(0);
    const qsizetype lineLength = shape == u"short"  ? 22
                                 : shape == u"long" ? RxTrace::kMaxLineLength
                                                    : RxTrace::kMaxBytes / RxTrace::kMaxLines - 1;
    const bool shown = parts.contains(QStringLiteral("shown"));
    const bool hiddenAfter = parts.contains(QStringLiteral("then"));

    Application app(argc, argv);
    QTemporaryDir dir;
    // A port that opens as nothing: the bytes come straight from this program.
    QFile::link(QStringLiteral("/dev/null"), dir.filePath(QStringLiteral("COM2")));
    ProgramDir::setPath(dir.path());
    TFormNamen form;
    form.show();
    if (shown)
        form.ButtonDebugClick();
    app.processEvents();
    const QByteArray bytes = traffic(lineLength);
    const auto before = residentKiB();

    constexpr qsizetype kBlock = 2048;
    for (qsizetype at = 0; at < bytes.size(); at += kBlock) {
        form.CommPortDriverReceiveData(bytes.mid(at, kBlock));
        if ((at / kBlock) % 64 == 0)
            app.processEvents();
    }
    app.processEvents();
    if (hiddenAfter) {
        form.ButtonDebugClick();
        app.processEvents();
    }
    const auto after = residentKiB();
    auto *memo = form.findChild<QPlainTextEdit *>(QStringLiteral("MemoRx"));
    std::printf("%-22s line %4lld B  fed %6.1f MiB  view blocks %6d  RSS +%7.1f MiB  peak +%7.1f "
                "MiB\n",
                qPrintable(name), static_cast<long long>(lineLength),
                double(bytes.size()) / (1 << 20), memo ? memo->document()->blockCount() : 0,
                double(after.first - before.first) / 1024,
                double(after.second - before.first) / 1024);
    form.hide();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (argc > 1)
        return runCase(argc, argv, QString::fromLocal8Bit(argv[1]));
    std::printf("Trace bound: %lld lines, %lld bytes\n", static_cast<long long>(RxTrace::kMaxLines),
                static_cast<long long>(RxTrace::kMaxBytes));
    for (const char *shape : {"short", "mixed", "long"}) {
        for (const char *view : {"hidden", "shown", "shown-then-hidden"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QString::fromLocal8Bit(argv[0]),
                        {QStringLiteral("%1-%2").arg(QLatin1String(shape), QLatin1String(view))});
            child.waitForFinished(-1);
        }
    }
    return 0;
}
