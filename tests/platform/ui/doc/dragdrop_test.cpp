// Clipboard formats and the clipboard; drags between windows driven by the input injector.
#include <functional>

#include "DocTestUtil.h"
#include "platform/ui/doc/DragDrop.h"

namespace doctest {
namespace {

// Runs a function from inside the loop (as the presenter feeds input while a drag runs).
class Later : public pf::MessageTarget {
public:
    Later() : h_(pf::RegisterTarget(this)) {}
    ~Later() override { pf::UnregisterTarget(h_); }
    void Post(std::function<void()> fn) {
        fns_.push_back(std::move(fn));
        pf::PostMessage(h_, pf::WM_USER, 0, 0);
    }
    pf::LRESULT HandleMessage(pf::HWND, pf::UINT, pf::WPARAM, pf::LPARAM) override {
        auto fns = std::move(fns_);
        fns_.clear();
        for (auto& f : fns) f();
        return 0;
    }

private:
    pf::HWND h_;
    std::vector<std::function<void()>> fns_;
};

// A window that starts a drag of its symbol when pressed.
class SourceWnd : public pf::Wnd {
public:
    pf::UINT format = 0;
    std::string symbol = "USMSFT";
    pf::DROPEFFECT allowed = pf::DROPEFFECT_COPY | pf::DROPEFFECT_MOVE;
    pf::DROPEFFECT result = 0xFFFF;
    void OnLButtonDown(pf::UINT, pf::POINT) override {
        pf::DataObject data;
        // The payload carries values and the source's handle, never a pointer.
        std::vector<uint8_t> bytes(symbol.begin(), symbol.end());
        const uint64_t h = static_cast<uint64_t>(GetSafeHwnd().ToLParam());
        for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(h >> (8 * i)));
        data.SetData(format, bytes);
        result = pf::DoDragDrop(this, data, allowed);
    }
};

class SymbolTarget : public pf::DropTarget {
public:
    pf::UINT format = 0;
    bool refuse = false;
    std::vector<std::string> calls;
    std::string dropped;
    pf::DROPEFFECT droppedEffect = 0;
    bool CanAccept(const pf::DataObject& d) const override { return !refuse && d.IsDataAvailable(format); }
    pf::DROPEFFECT OnDragEnter(pf::Wnd* w, const pf::DataObject& d, pf::DWORD k, pf::POINT p) override {
        calls.push_back("enter");
        return pf::DropTarget::OnDragEnter(w, d, k, p);
    }
    void OnDragLeave(pf::Wnd*) override { calls.push_back("leave"); }
    bool OnDrop(pf::Wnd*, const pf::DataObject& d, pf::DROPEFFECT e, pf::POINT) override {
        calls.push_back("drop");
        auto bytes = d.GetData(format);
        if (!bytes || bytes->size() < 8) return false;
        dropped.assign(bytes->begin(), bytes->end() - 8);
        droppedEffect = e;
        return true;
    }
};

class DocDragDropTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        format_ = pf::RegisterClipboardFormat("OBRIDRAGDROP");
        source_.format = format_;
        target_.format = format_;
        ASSERT_TRUE(source_.Create(nullptr, pf::RECT{900, 100, 1100, 300}, 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        ASSERT_TRUE(dest_.Create(nullptr, pf::RECT{1200, 100, 1400, 300}, 0, pf::WS_OVERLAPPEDWINDOW | pf::WS_VISIBLE));
        ASSERT_TRUE(child_.Create(&dest_, pf::RECT{10, 10, 100, 100}, 5, pf::WS_CHILD | pf::WS_VISIBLE));
        ASSERT_TRUE(target_.Register(&dest_));
    }
    void TearDown() override {
        target_.Revoke();
        child_.DestroyWindow();
        dest_.DestroyWindow();
        source_.DestroyWindow();
        DocFixture::TearDown();
    }
    // Press on the source; inside the drag, move over `over` and release there.
    void Drag(pf::Wnd* over, pf::UINT mods) {
        source_.result = 0xFFFF;
        // Each press at another place: two presses at one place would make a double click.
        const pf::POINT press{20 + 10 * (drags_ % 10), 50};
        ++drags_;
        Later later;
        later.Post([&] {
            pf::InputInjector in;
            if (mods & pf::MOD_CONTROL) in.KeyDown(pf::VK_CONTROL);
            in.MouseMove(&source_, pf::POINT{60, 60});
            in.MouseMove(over, pf::POINT{20, 20});
            in.MouseMove(over, pf::POINT{30, 30});
            in.MouseUp(over, pf::POINT{30, 30});
            if (mods & pf::MOD_CONTROL) in.KeyUp(pf::VK_CONTROL);
        });
        pf::InputInjector in;
        in.MouseDown(&source_, press);
        ASSERT_NE(source_.result, pf::DROPEFFECT{0xFFFF}) << "no drag ran";
    }
    int drags_ = 0;
    pf::UINT format_ = 0;
    SourceWnd source_;
    pf::Wnd dest_, child_;
    SymbolTarget target_;
};

TEST_F(DocDragDropTest, FormatsByNameAndTheClipboard) {
    EXPECT_GE(format_, 0xC000u);
    EXPECT_EQ(pf::RegisterClipboardFormat("OBRIDRAGDROP"), format_);
    EXPECT_NE(pf::RegisterClipboardFormat("Other"), format_);
    EXPECT_EQ(pf::GetClipboardFormatName(format_), "OBRIDRAGDROP");
    EXPECT_EQ(pf::GetClipboardFormatName(pf::CF_TEXT), "");
    // Names from other programs' drops are kept for good: over-long ones are refused.
    EXPECT_NE(pf::RegisterClipboardFormat(std::string(255, 'n')), 0u);
    EXPECT_EQ(pf::RegisterClipboardFormat(std::string(256, 'n')), 0u);
    EXPECT_EQ(pf::RegisterClipboardFormat(std::string(1 << 20, 'n')), 0u);
    // A lookup finds only what was registered and registers nothing.
    EXPECT_EQ(pf::FindClipboardFormat("OBRIDRAGDROP"), format_);
    EXPECT_EQ(pf::FindClipboardFormat("Offered by another program"), 0u);
    EXPECT_EQ(pf::FindClipboardFormat("Offered by another program"), 0u);

    pf::Clipboard::Empty();
    const uint32_t seq = pf::Clipboard::GetSequenceNumber();
    pf::Clipboard::SetText("板 1,234");
    pf::Clipboard::SetData(format_, {1, 2, 3});
    EXPECT_GT(pf::Clipboard::GetSequenceNumber(), seq);
    EXPECT_EQ(pf::Clipboard::GetText(), "板 1,234");
    EXPECT_EQ(pf::Clipboard::GetData(format_), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(pf::Clipboard::IsFormatAvailable(pf::CF_TEXT));
    pf::Clipboard::Empty();
    EXPECT_FALSE(pf::Clipboard::GetText().has_value());
    EXPECT_FALSE(pf::Clipboard::IsFormatAvailable(format_));
}

TEST_F(DocDragDropTest, DropMovesOrCopiesWithCtrl) {
    struct Case {
        pf::UINT mods;
        pf::DROPEFFECT expect;
    };
    for (const Case c : {Case{pf::MOD_NONE, pf::DROPEFFECT_MOVE}, Case{pf::MOD_CONTROL, pf::DROPEFFECT_COPY}}) {
        SCOPED_TRACE(c.mods);
        target_.calls.clear();
        target_.dropped.clear();
        // Over a child of the target window: the parent's registration answers.
        Drag(&child_, c.mods);
        EXPECT_EQ(source_.result, c.expect);
        EXPECT_EQ(target_.droppedEffect, c.expect);
        EXPECT_EQ(target_.dropped, "USMSFT");
        EXPECT_EQ(target_.calls, (std::vector<std::string>{"enter", "drop"}));
        EXPECT_FALSE(pf::IsDragging());
        EXPECT_EQ(pf::Wnd::GetCapture(), nullptr);
    }
    // A source that allows only copy copies without Ctrl.
    source_.allowed = pf::DROPEFFECT_COPY;
    Drag(&dest_, pf::MOD_NONE);
    EXPECT_EQ(source_.result, pf::DROPEFFECT_COPY);
}

TEST_F(DocDragDropTest, RefusedDropAndDropOutsideAnyTarget) {
    target_.refuse = true;
    Drag(&dest_, pf::MOD_NONE);
    EXPECT_EQ(source_.result, pf::DROPEFFECT_NONE);
    EXPECT_TRUE(target_.dropped.empty());
    EXPECT_EQ(target_.calls, (std::vector<std::string>{"enter", "leave"}));

    // Released over the source itself (no target there): nothing happens.
    target_.refuse = false;
    target_.calls.clear();
    Drag(&source_, pf::MOD_NONE);
    EXPECT_EQ(source_.result, pf::DROPEFFECT_NONE);
    EXPECT_TRUE(target_.calls.empty());

    // A target whose window is gone takes nothing.
    target_.Revoke();
    Drag(&dest_, pf::MOD_NONE);
    EXPECT_EQ(source_.result, pf::DROPEFFECT_NONE);
}

TEST_F(DocDragDropTest, EscCancelsTheDrag) {
    Later later;
    later.Post([&] {
        pf::InputInjector in;
        in.MouseMove(&dest_, pf::POINT{20, 20});
        in.PressKey(pf::VK_ESCAPE);
    });
    pf::InputInjector in;
    in.MouseDown(&source_, pf::POINT{50, 50});
    EXPECT_EQ(source_.result, pf::DROPEFFECT_NONE);
    EXPECT_EQ(target_.calls, (std::vector<std::string>{"enter", "leave"}));
    EXPECT_FALSE(pf::IsDragging());
    // The release afterwards reaches the windows as usual.
    in.MouseUp(&dest_, pf::POINT{20, 20});
    EXPECT_TRUE(target_.dropped.empty());
}

}  // namespace
}  // namespace doctest
