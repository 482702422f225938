#include "net/FrameCutter.h"

CFrameCutter::CFrameCutter(ServerConnection connection, const CWireScrambler& scrambler)
    : connection_(connection),
      tag_(TagOf(connection)),
      limit_(connection == ServerConnection::Main ? kMainFrameLimit : kOtherFrameLimit),
      dropTypeL_(connection != ServerConnection::Main),
      table_(scrambler.ClientTable(connection, WireDirection::Receive)) {}

void CFrameCutter::FeedToRing(const void* data, size_t n, CInboundRing& ring, pf::CriticalSection& lock) {
    pf::CsGuard guard(lock);
    Feed(data, n, [&ring](const char* frame, int length, char tag) { ring.Put(frame, length, tag); });
}
