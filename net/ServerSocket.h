#pragma once
// The four server connections: the gateway (plain, only read), the main server, the option
// server and the chart server. Each socket reads what arrives, undoes its connection's wire
// scrambling, cuts SOH..ETX frames and leaves them in g_InboundRing with the connection's tag
// ('0' to '3'). The sender thread (KeepConnectThread.h) writes to them.
//
// Threading: created, (re)connected and notified on the user-interface thread (the thread
// with the MessageLoop that creates them). The bytes are read, cut and put into the ring on
// the socket reactor thread as they arrive (the ring wakes the dispatcher, or the reactor runs
// its pass in its place for frames whose handling never waits), so a frame never waits for the
// user-interface thread; connect, send and close notices still come to it.
// Writes from the sender thread go through the socket slots of ConnectionRegistry.h.
#include <atomic>
#include <cstdint>
#include <string>

#include "net/FrameCutter.h"
#include "net/ServerFrame.h"
#include "net/WireScrambler.h"
#include "platform/net/AsyncSocket.h"

inline constexpr int kMainReceiveBufferBytes = 65536;
inline constexpr int kServerReceiveBufferBytes = 131072;  // option and chart servers

// Reads the socket's receive-buffer size and, when that works, sets it to `size`.
bool SetSocketReceiveBuffer(pf::AsyncSocket& socket, int size);

class CServerSocketBase : public pf::AsyncSocket {
public:
    CServerSocketBase(ServerConnection connection, const CWireScrambler& scrambler);
    // Closes first: the reactor's reader uses the cutter.
    ~CServerSocketBase() override;

    ServerConnection Connection() const { return cutter_.Connection(); }
    char Tag() const { return cutter_.Tag(); }
    // The receive buffer set before each connect; 0 leaves the system's (gateway).
    virtual int ReceiveBufferSize() const { return 0; }

    // The reconnect step of the connection state machine: shut down and close the socket when
    // open, create it again, set its receive buffer and no delay for small sends, and start
    // connecting. True when the
    // connect is under way (the outcome arrives as OnConnect). A half-cut frame of the old
    // connection is forgotten, so it can never be completed by bytes of the new one.
    bool Reconnect(const std::string& host, unsigned port);

    const CFrameCutter& Cutter() const { return cutter_; }
    int LastReadCount() const { return lastRead_.load(std::memory_order_relaxed); }

protected:
    void OnClose(int error) override;

    // Set by a successful connect; the first ready-to-send notification after it takes it, so
    // what a connect brings happens once per connect and not at every drained send buffer.
    bool TakeFreshConnect();
    void MarkFreshConnect();

private:
    // On the reactor thread, under the socket's lock.
    void OnBytes(const char* bytes, int length);

    std::atomic<int> lastRead_{0};
    CFrameCutter cutter_;
    bool freshConnect_ = false;
};

// The gateway: hands out the server addresses; nothing is ever sent on it.
class CGatewaySocket : public CServerSocketBase {
public:
    explicit CGatewaySocket(const CWireScrambler& scrambler = CWireScrambler())
        : CServerSocketBase(ServerConnection::Gateway, scrambler) {}
};

// The main server: quotes, books, orders, account and session.
class CClientSocket : public CServerSocketBase {
public:
    explicit CClientSocket(const CWireScrambler& scrambler = CWireScrambler());
    int ReceiveBufferSize() const override { return kMainReceiveBufferBytes; }
    // Successful connects in this socket's life.
    int ConnectCount() const { return connectCount_; }

protected:
    void OnConnect(int error) override;
    void OnSend(int error) override;
    void OnClose(int error) override;

private:
    int connectCount_ = 0;
};

// The option server (option and futures data).
class COptionServerSocket : public CServerSocketBase {
public:
    explicit COptionServerSocket(const CWireScrambler& scrambler = CWireScrambler())
        : CServerSocketBase(ServerConnection::Option, scrambler) {}
    int ReceiveBufferSize() const override { return kServerReceiveBufferBytes; }

protected:
    void OnConnect(int error) override;
    void OnSend(int error) override;
};

// The chart history server ("Chart1" in the log).
class CChartServerSocket : public CServerSocketBase {
public:
    explicit CChartServerSocket(const CWireScrambler& scrambler = CWireScrambler());
    int ReceiveBufferSize() const override { return kServerReceiveBufferBytes; }

protected:
    void OnConnect(int error) override;
    void OnSend(int error) override;
};
