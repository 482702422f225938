#pragma once
// Socket error numbers and the per-thread last socket error. The numbers are those of the
// desktop platform's socket library, so code that compares with WSAEWOULDBLOCK or logs an
// error number reads and behaves as it was written.
#include <cstdint>
#include <string>

namespace pf {

using SOCKET = int;
inline constexpr SOCKET INVALID_SOCKET = -1;
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;

// The last socket error of the calling thread (each thread has its own, as the sender
// thread reads the error of its own failed send).
int WSAGetLastError();
void WSASetLastError(int error);

// errno (and getaddrinfo's EAI_* codes) to the numbers above; 0 stays 0.
int SocketErrorFromErrno(int err);
int SocketErrorFromGai(int gaiError);
// A short English name for logs ("WSAECONNREFUSED"), or "socket error <n>".
std::string SocketErrorName(int error);

// Starts the socket reactor; false (WSAGetLastError set) when the system refuses. Sockets
// start it on first use too; this is for reporting the failure at start-up.
bool InitSockets();
// Stops the reactor and resolver threads and joins them. Open sockets stay open but get no
// notifications until a socket is created or connected again, which restarts the reactor.
// Also runs at process exit.
void ShutdownSockets();

// A loopback TCP port that was free a moment ago (bind 127.0.0.1:0 and read it back); 0 when
// none could be had. Another process may take it before it is used: for tests and the
// simulator, which retry.
uint16_t FindFreeLoopbackPort();

}  // namespace pf
