#pragma once
// A bare window with the box's Level I controls, its two montage lists and the time-and-sales
// list, fed by a running CStockBoxFeed: frames go in through OnServerMessage and the test reads
// what the two workers made of them.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "books/MontageListCtrl.h"
#include "net/SendQueue.h"
#include "net/Subscriptions.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/dlg/ModalHost.h"
#include "quotes/PrintListCtrl.h"
#include "res/Resources.h"
#include "stockbox/StockBoxFeed.h"

namespace feedtest {

// "\x01" + type + body + "\x03"
inline std::string Frame(const std::string& typeAndBody) { return "\x01" + typeAndBody + "\x03"; }

class FeedTest : public ::testing::Test {
protected:
    static constexpr int kIds[] = {1046, 1047, 1055, 1062, 1064, 1068, 1069, 1071, 1072,
                                   1076, 1077, 1080, 1084, 1217, 1218, 1312};

    void SetUp() override {
        res::RegisterAll();
        pf::BindModalUiThread();   // the workers' message boxes are answered here, in Drain
        Requests();
        g_MainSubscriptions.Clear();
        ASSERT_TRUE(parent_.Create(nullptr, pf::MakeRect(0, 0, 600, 900), 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        for (int id : kIds) {
            auto w = std::make_unique<pf::Wnd>();
            ASSERT_TRUE(w->Create(&parent_, pf::MakeRect(0, 0, 60, 20), static_cast<pf::UINT>(id)));
            controls_.push_back(std::move(w));
        }
        MakeList(bid_, 1423, 6);
        MakeList(ask_, 1424, 6);
        MakeList(ts_, 2242, 6);
        feed_ = std::make_unique<CStockBoxFeed>(CStockBoxFeedView{&parent_, &bid_, &ask_, &ts_});
        responder_ = std::make_unique<pf::ScopedModalResponder>([this](pf::ModalRequest& r) -> pf::INT_PTR {
            std::lock_guard g(modalLock_);
            modals_.push_back(r.text);
            return pf::IDOK;
        });
    }

    void TearDown() override {
        feed_->Stop();
        feed_.reset();
        responder_.reset();
        g_MainSubscriptions.Clear();
        parent_.DestroyWindow();
    }

    // The box as it stands after opening with a symbol: initialised, workers running.
    void Open(const CStockBoxFeedOptions& o = {}, const std::string& symbol = "MSFT") {
        feed_->SetOptions(o);
        feed_->ResetForSymbolChange(false, symbol);
        feed_->MarkInitialised();
        feed_->Start();
    }

    template <class List>
    void MakeList(List& list, int id, int columns) {
        ASSERT_TRUE(list.Create(&parent_, pf::MakeRect(0, 0, 580, 400), static_cast<pf::UINT>(id),
                                pf::WS_CHILD | pf::WS_VISIBLE | pf::LVS_REPORT));
        for (int c = 0; c < columns; ++c) list.InsertColumn(c, "c" + std::to_string(c), pf::LVCFMT_LEFT, c == 0 ? 0 : 60);
    }

    void Send(const std::string& frame) {
        short n = static_cast<short>(frame.size());
        feed_->OnServerMessage(frame.data(), &n, 0);
    }
    void Send(const std::vector<std::string>& frames) {
        for (const auto& f : frames) Send(f);
    }

    // Waits until both workers have handled everything queued (book levels included).
    void Drain() {
        int quiet = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (quiet < 3 && std::chrono::steady_clock::now() < end) {
            const auto c = feed_->GetCounters();
            const bool idle = feed_->QuotePending() == 0 && feed_->BookPending() == 0 && c.quoteTaken == c.quoteHandled &&
                              c.bookTaken == c.bookHandled;
            quiet = idle ? quiet + 1 : 0;
            // The workers' cross-thread calls (drawing switches, message boxes) need this thread.
            loop_.PumpPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(quiet, 3) << "the workers did not settle";
    }

    std::string Text(int id) const { return parent_.GetDlgItemText(id); }

    static std::vector<std::string> Rows(const CMontageListCtrl& m, int column) {
        std::vector<std::string> out;
        for (int i = 0; i < m.GetRowCount(); ++i) out.push_back(m.GetRowText(i, column));
        return out;
    }
    // "MMID price size" per row.
    static std::vector<std::string> Montage(const CMontageListCtrl& m) {
        std::vector<std::string> out;
        for (int i = 0; i < m.GetRowCount(); ++i)
            out.push_back(m.GetRowText(i, 2) + " " + m.GetRowText(i, 3) + " " + m.GetRowText(i, 4));
        return out;
    }

    // Filled rows of the time and sales (the list always has 50).
    int TsRows() const {
        int n = 0;
        for (int i = 0; i < 50; ++i)
            if (ts_.GetRow(i).price[0] != '\0') ++n;
        return n;
    }

    std::vector<std::string> Requests() {
        std::vector<std::string> out;
        pf::CsGuard g(g_MainSendQueue.Lock());
        CSendSlot slot;
        while (g_MainSendQueue.Peek(slot)) {
            out.emplace_back(slot.text, static_cast<size_t>(slot.length));
            g_MainSendQueue.Pop();
        }
        return out;
    }

    std::vector<std::string> Modals() {
        std::lock_guard g(modalLock_);
        return modals_;
    }

    pf::MessageLoop loop_;
    pf::Wnd parent_;
    std::vector<std::unique_ptr<pf::Wnd>> controls_;
    CMontageListCtrl bid_, ask_;
    CPrintListCtrl ts_;
    std::unique_ptr<CStockBoxFeed> feed_;
    std::unique_ptr<pf::ScopedModalResponder> responder_;
    std::mutex modalLock_;
    std::vector<std::string> modals_;
};

}  // namespace feedtest
