// Kept apart: <asm/termbits.h> cannot share a file with <termios.h>.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace ventrak::sim {

bool setRawSerialBaud(int fd, int baud)
{
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_cflag &= ~CBAUD;
    t.c_cflag |= BOTHER;
    t.c_ispeed = unsigned(baud);
    t.c_ospeed = unsigned(baud);
    return ::ioctl(fd, TCSETS2, &t) == 0;
}

int rawSerialBaud(int fd)
{
    struct termios2 t {};
    if (::ioctl(fd, TCGETS2, &t) != 0)
        return -1;
    return int(t.c_ospeed);
}

} // namespace ventrak::sim
