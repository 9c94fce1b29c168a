// Windows Sockets, from the system directory's ws2_32.dll. Byte-order
// conversions work without it.
#include <winsock2.h>

#include "app/SystemLibrary.h"

// Sockets is the name each entry below gives first, and the last value of an entry is what the
// call yields without ws2_32.dll. Failing calls give SOCKET_ERROR, INVALID_SOCKET or INADDR_NONE.
// WSAStartup and WSAGetLastError give error as an int. htons and ntohs swap the two bytes
// themselves, so 0x1234 becomes (0x34 << 8) | 0x12 = 0x3412, the same as with the library on
// little-endian Windows.
HALVORN_SYSTEM_LIBRARY(Sockets, "ws2_32.dll")

HALVORN_SYSTEM_FUNCTION(Sockets, int, WSACleanup, 0, (), (), SOCKET_ERROR)
HALVORN_SYSTEM_FUNCTION(Sockets, int, WSAGetLastError, 0, (), (), static_cast<int>(error))
HALVORN_SYSTEM_FUNCTION(Sockets, int, WSAStartup, 8, (WORD wVersionRequested, LPWSADATA lpWSAData),
                        (wVersionRequested, lpWSAData), static_cast<int>(error))
HALVORN_SYSTEM_FUNCTION(Sockets, int, bind, 12, (SOCKET s, const struct sockaddr* name, int namelen),
                        (s, name, namelen), SOCKET_ERROR)
HALVORN_SYSTEM_FUNCTION(Sockets, int, closesocket, 4, (SOCKET s), (s), SOCKET_ERROR)
HALVORN_SYSTEM_FUNCTION(Sockets, int, connect, 12, (SOCKET s, const struct sockaddr* name, int namelen),
                        (s, name, namelen), SOCKET_ERROR)
HALVORN_SYSTEM_FUNCTION(Sockets, u_short, htons, 4, (u_short hostshort), (hostshort),
                        static_cast<u_short>(((hostshort & 0xFF) << 8) | (hostshort >> 8)))
HALVORN_SYSTEM_FUNCTION(Sockets, int, listen, 8, (SOCKET s, int backlog), (s, backlog), SOCKET_ERROR)
HALVORN_SYSTEM_FUNCTION(Sockets, u_short, ntohs, 4, (u_short netshort), (netshort),
                        static_cast<u_short>(((netshort & 0xFF) << 8) | (netshort >> 8)))
HALVORN_SYSTEM_FUNCTION(Sockets, int, recvfrom, 24,
                        (SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen),
                        (s, buf, len, flags, from, fromlen), SOCKET_ERROR)
HALVORN_SYSTEM_FUNCTION(Sockets, int, select, 20,
                        (int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const PTIMEVAL timeout),
                        (nfds, readfds, writefds, exceptfds, timeout), SOCKET_ERROR)
HALVORN_SYSTEM_FUNCTION(Sockets, int, sendto, 24,
                        (SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen),
                        (s, buf, len, flags, to, tolen), SOCKET_ERROR)
HALVORN_SYSTEM_FUNCTION(Sockets, int, setsockopt, 20,
                        (SOCKET s, int level, int optname, const char* optval, int optlen),
                        (s, level, optname, optval, optlen), SOCKET_ERROR)
HALVORN_SYSTEM_FUNCTION(Sockets, SOCKET, socket, 12, (int af, int type, int protocol), (af, type, protocol),
                        INVALID_SOCKET)
HALVORN_SYSTEM_FUNCTION(Sockets, int, __WSAFDIsSet, 8, (SOCKET s, fd_set* set), (s, set), 0)
HALVORN_SYSTEM_FUNCTION(Sockets, unsigned long, inet_addr, 4, (const char* cp), (cp), INADDR_NONE)
HALVORN_SYSTEM_FUNCTION(Sockets, int, getsockname, 12, (SOCKET s, struct sockaddr* name, int* namelen),
                        (s, name, namelen), SOCKET_ERROR)
