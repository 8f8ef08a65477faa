/* LD_PRELOAD shim for serial terminals that insist on the modem lines of their port.

   The kernel's pseudo-terminal driver has no modem lines: TIOCMGET, TIOCMSET, TIOCMBIS and
   TIOCMBIC on a pty slave fail with ENOTTY, and a terminal program that asks for them (Qt's
   serial port library does, on open) gives up on the device. This shim answers those four
   requests on pty slaves (character devices of majors 136 to 143) from one stored word, as a
   port with every line up would, and passes every other request to the C library unchanged.
   Built by bench/side_by_side.py; only for benchmarks. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>

static int modem_lines = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;

static int is_pty_slave(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        return 0;
    }
    return major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
}

int ioctl(int fd, unsigned long request, ...) {
    static int (*next_ioctl)(int, unsigned long, ...);
    va_list args;
    va_start(args, request);
    void* argument = va_arg(args, void*);
    va_end(args);
    if (next_ioctl == 0) {
        next_ioctl = (int (*)(int, unsigned long, ...))dlsym(RTLD_NEXT, "ioctl");
    }
    if ((request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS ||
         request == TIOCMBIC) &&
        is_pty_slave(fd)) {
        int* word = (int*)argument;
        switch (request) {
            case TIOCMGET:
                *word = modem_lines;
                break;
            case TIOCMSET:
                modem_lines = *word;
                break;
            case TIOCMBIS:
                modem_lines |= *word;
                break;
            default:
                modem_lines &= ~*word;
                break;
        }
        return 0;
    }
    return next_ioctl(fd, request, argument);
}
