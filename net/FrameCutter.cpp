/*
 * Sets a cutter up for its connection and moves the frames it cuts from a read into the inbound
 * ring, batch by batch.
 */
#include "net/FrameCutter.h"

#include "shell/controls/FrameTally.h"

CFrameCutter::CFrameCutter(ServerConnection connection, const CWireScrambler& scrambler)
    : connection_(connection),
      tag_(TagOf(connection)),
      limit_(connection == ServerConnection::Main ? kMainFrameLimit : kOtherFrameLimit),
      dropTypeL_(connection != ServerConnection::Main),
      table_(scrambler.ClientTable(connection, WireDirection::Receive)) {}

void CFrameCutter::FeedToRing(const void* data, size_t n, CInboundRing& ring, pf::CriticalSection& lock) {
    // Lives outside flush, whose guard ends first, so the reader is woken with the lock free.
    const CInboundWakeAfterUnlock wake;
    auto flush = [&] {
        if (batch_.Empty()) return;
        {
            pf::CsGuard guard(lock);
            ring.PutBatch(batch_, tag_);
        }
        batch_.Clear();
    };
    Feed(data, n, [&](const char* frame, int length, char) {
        CountFrame(FrameStage::Received, tag_, frame, length);
        if (!batch_.AddPadded(frame, length)) {
            flush();
            batch_.AddPadded(frame, length);  // a frame is far smaller than an empty batch
        }
    });
    // Sends the last, part-filled batch; without it those frames would wait for a later read.
    flush();
}
