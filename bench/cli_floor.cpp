// The floor for the command line's start-up benchmark: the least Qt Core program that opens a
// serial port as the program does (raw, 2400 baud) and writes "AT\r". Usage: cli_floor DEVICE
#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 1;
    const int fd = ::open(QFile::encodeName(QString::fromLocal8Bit(argv[1])).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 2;
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B2400);
    ::cfsetospeed(&tio, B2400);
    ::tcsetattr(fd, TCSANOW, &tio);
    const bool written = ::write(fd, "AT\r", 3) == 3;
    ::close(fd);
    return written ? 0 : 2;
}
