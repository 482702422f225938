// The hotkey script object without a box (as the maker's compile check uses it) and the script
// site: the order block the setters fill, read-only properties, the error box and its line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hotkeys/ScriptImplObj.h"
#include "platform/ui/dlg/MessageBox.h"
#include "platform/script/Convert.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/WndTypes.h"
#include "platform/ui/dlg/ModalHost.h"

namespace {

// Runs short scripts in an engine whose named item is a script object with no box, and checks what
// reaches the object and the site. Setters fill the object's order block; an error goes from the
// engine to the global site, which shows a message box and records the line and code in globals. A
// responder answers the boxes and keeps their text for the tests. The site and the two error
// globals outlive a test, so SetUp sets them again before each one.
class ScriptSiteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Lines are recorded from 0, so -1 stands for no error yet.
        g_ScriptErrorLine = -1;
        g_ScriptErrorCode = 0;
        obj_.Reset();
        engine_.SetSite(&g_HotkeyScriptSite);
        pf::script::Limits limits;
        // Bounds the run, so a script that loops forever ends instead of hanging the test.
        limits.maxSteps = 10000;
        engine_.SetLimits(limits);
        g_HotkeyScriptSite.SetItem(&obj_);
        engine_.AddNamedItem(CScriptImplObj::kItemName, obj_.GetHostObject());
    }
    void TearDown() override { g_HotkeyScriptSite.SetItem(nullptr); }

    pf::MessageLoop loop_;   // the user-interface thread that answers the boxes
    std::vector<std::string> boxes_;
    // Answers at once with OK, so a test does not wait for a user. Other kinds of modal request
    // get the same answer but are not recorded.
    pf::ScopedModalResponder responder_{[this](pf::ModalRequest& r) -> pf::INT_PTR {
        if (r.kind == pf::ModalKind::MessageBox) boxes_.push_back(r.text);
        return pf::IDOK;
    }};
    CScriptImplObj obj_;
    // Declared after obj_, so it is destroyed first, while the owner of its host object still
    // exists.
    pf::script::Engine engine_;
};

TEST_F(ScriptSiteTest, MembersInDispatchOrder) {
    const auto& names = CScriptImplObj::MemberNames();
    EXPECT_EQ(names.front(), "High");
    // Ids count from 1, so id 19 sits at index 18; a name inserted earlier in the list would shift
    // the ids after it.
    EXPECT_EQ(names[18], "HelpAbout");   // id 19
    EXPECT_EQ(names[33], "IsECN");       // id 34
    EXPECT_EQ(names.back(), "StockShort");
    for (std::string_view n : names) EXPECT_TRUE(obj_.GetHostObject()->HasMember(pf::script::Lower8(n))) << n;
}

TEST_F(ScriptSiteTest, SettersFillTheOrderBlockAndResetClearsIt) {
    // The repeated calls show which values are ignored: frequencies 0 and -2 leave 4, price types
    // "X" and "" leave 'B', and an empty TIF type leaves 'g'.
    ASSERT_TRUE(engine_.Execute(
        "Set o = HotkeyScriptObject\n"
        "o.SetQty 250 : o.SetTIFPeriod 15 : o.SetMMID \"NSDQ\" : o.SetTradeCondition \"LMT\"\n"
        "o.SetRoute \"INET\" : o.SetQualifier \"ANY\" : o.SetDisplayType 3 : o.SetTIFType \"gtc\"\n"
        "o.SetFrequency 4 : o.SetFrequency 0 : o.SetFrequency -2 : o.SetLoadWindow True\n"
        "o.SetPriceType \"bid\" : o.SetPriceType \"X\" : o.SetPriceType \"\" : o.SetPricePercent 1.5\n"
        "o.SetTIFType \"\"\n"));
    // A reference into the object, so the checks after the second script and after Reset read the
    // current values.
    const ScriptOrderRequest& r = obj_.GetRequest();
    EXPECT_EQ(r.order.GetQuantity(), 250);
    EXPECT_EQ(r.order.GetTIFPeriod(), 15);
    EXPECT_STREQ(r.order.GetMMID(), "NSDQ");
    EXPECT_STREQ(r.order.GetTradeCondition(), "LMT");
    EXPECT_STREQ(r.order.GetRoute(), "INET");
    EXPECT_STREQ(r.order.GetQualifier(), "ANY");
    EXPECT_EQ(r.order.GetDisplayType(), 3);
    EXPECT_EQ(r.order.GetTIFType(), 'g');
    EXPECT_EQ(obj_.GetFrequency(), 4);
    EXPECT_TRUE(obj_.GetLoadWindow());
    // The price type is kept as its first letter in upper case, while the TIF type above keeps the
    // script's case.
    EXPECT_EQ(r.priceBase, 'B');
    // Mode 0 is a percentage and 1 an increment. Both setters write the same priceOffset, so the
    // later call decides: the 1.5 percent here gives way to the increment -0.25 below.
    EXPECT_EQ(r.priceMode, 0);
    EXPECT_DOUBLE_EQ(r.priceOffset, 1.5);
    ASSERT_TRUE(engine_.Execute("HotkeyScriptObject.SetPriceIncrement -0.25\nHotkeyScriptObject.SetPriceType \"a\""));
    EXPECT_EQ(r.priceMode, 1);
    EXPECT_DOUBLE_EQ(r.priceOffset, -0.25);
    EXPECT_EQ(r.priceBase, 'A');

    obj_.Reset();
    EXPECT_EQ(r.order.GetQuantity(), 0);
    EXPECT_STREQ(r.order.GetRoute(), "");
    EXPECT_EQ(obj_.GetFrequency(), 1);
    EXPECT_FALSE(obj_.GetLoadWindow());
    EXPECT_EQ(r.priceBase, 'L');
    EXPECT_EQ(r.priceMode, 1);
    EXPECT_EQ(r.priceOffset, 0.0);
    EXPECT_FALSE(obj_.IsLive());
    EXPECT_EQ(obj_.GetBox(), nullptr);
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScriptSiteTest, WritingAPropertyOrAMethodFails) {
    struct Case {
        const char* script;
        int number;
    } cases[] = {
        {"HotkeyScriptObject.Last = 5", pf::script::err::SetNotSupported},
        {"HotkeyScriptObject.Routes = \"X\"", pf::script::err::SetNotSupported},
        {"HotkeyScriptObject.StockBuy = 1", pf::script::err::NotSupported},
        {"HotkeyScriptObject.SetQty", pf::script::err::WrongArgs},
        {"HotkeyScriptObject.GetBid \"x\"", pf::script::err::TypeMismatch},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        EXPECT_FALSE(engine_.Execute(c.script)) << c.script;
        ASSERT_TRUE(engine_.LastError()) << c.script;
        EXPECT_EQ(engine_.LastError()->number, c.number) << c.script;
        EXPECT_EQ(boxes_.size(), 1u) << c.script << ": one box per error";
        EXPECT_EQ(g_ScriptErrorLine, 0) << c.script;
    }
}

TEST_F(ScriptSiteTest, AnErrorShowsItsLineOnceAndIsRecorded) {
    // A run-time error and a compile error, each on the third line.
    struct Case {
        const char* script;
        const char* line;
    } cases[] = {
        {"a = 1\nb = 2\nHotkeyScriptObject.NoSuchMember 5\nc = 3\n", "HotkeyScriptObject.NoSuchMember 5"},
        {"a = 1\nb = 2\nIf a Then b = (\nc = 3\n", "If a Then b = ("},
    };
    for (const Case& c : cases) {
        boxes_.clear();
        g_ScriptErrorLine = -1;
        g_ScriptErrorCode = 0;
        EXPECT_FALSE(engine_.Execute(c.script));
        ASSERT_EQ(boxes_.size(), 1u) << c.script;
        const std::string head = std::string("IActiveScriptSite::OnScriptError()\nLine 3: ") + c.line + "\r\n";
        EXPECT_EQ(boxes_[0].substr(0, head.size()), head);
        EXPECT_EQ(boxes_[0].substr(head.size()), engine_.LastError()->Message());
        EXPECT_FALSE(engine_.LastError()->Message().empty());
        EXPECT_EQ(g_ScriptErrorLine, 2);
        // Going through int32_t keeps the sign where long has 64 bits: -2147467259, not
        // 2147500037.
        EXPECT_EQ(g_ScriptErrorCode, static_cast<long>(static_cast<int32_t>(0x80004005u)));
    }
    EXPECT_EQ(engine_.GetGlobal("c").ToUtf8(), "") << "the run stopped at the error";
}

TEST_F(ScriptSiteTest, NoBoxAndNotLive) {
    // The maker's compile check: nothing but HelpAbout shows, order methods answer 0.
    ASSERT_TRUE(engine_.Execute(
        "r = HotkeyScriptObject.StockBuy\nHotkeyScriptObject.MsgBox \"x\"\nMsgBox \"y\"\n"
        "e = HotkeyScriptObject.IsECN(\"GSCO\")\ns = HotkeyScriptObject.SellAllLongs\n"
        "HotkeyScriptObject.HelpAbout\n"));
    // The object's MsgBox and the language's own MsgBox both ran without a box, because the object
    // is not live.
    EXPECT_EQ(boxes_, std::vector<std::string>{"This is 'Hotkey Script Engine'!"});
    EXPECT_EQ(engine_.GetGlobal("r").ToUtf8(), "0");
    EXPECT_EQ(engine_.GetGlobal("e").ToUtf8(), "True");
    EXPECT_EQ(engine_.GetGlobal("s").ToUtf8(), "False");
    // Live without a box: MsgBox shows, orders still answer 0.
    boxes_.clear();
    obj_.SetLive(true);
    ASSERT_TRUE(engine_.Execute("HotkeyScriptObject.MsgBox \"x\"\nr = HotkeyScriptObject.StockSell"));
    EXPECT_EQ(boxes_, std::vector<std::string>{"x"});
    EXPECT_EQ(engine_.GetGlobal("r").ToUtf8(), "0");
}

TEST_F(ScriptSiteTest, AFailedSetUpStepIsShownAndRefusedWithoutEndingTheProcess) {
    // Result 0 passes silently; a failure code shows a box naming the step and returns false, so
    // the caller can stop the set-up.
    EXPECT_TRUE(CheckScriptResult(0, "InitNew"));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(CheckScriptResult(kScriptE_FAIL, "AddNamedItem"));
    EXPECT_EQ(boxes_, std::vector<std::string>{"Error: 0x80004005 (AddNamedItem)"});
}

TEST_F(ScriptSiteTest, AnEngineThatOutlivesTheObjectGetsAnErrorNotFreedMemory) {
    pf::script::Engine engine;
    engine.SetSite(&g_HotkeyScriptSite);
    {
        // The inner block destroys this object while the engine still holds its host object.
        CScriptImplObj obj;
        engine.AddNamedItem(CScriptImplObj::kItemName, obj.GetHostObject());
        g_HotkeyScriptSite.SetItem(&obj);
    }
    // Destroying the object cleared the site's item; the test itself does not call SetItem again.
    EXPECT_EQ(g_HotkeyScriptSite.GetItem(), nullptr);
    EXPECT_FALSE(engine.Execute("HotkeyScriptObject.SetQty 5"));
    ASSERT_TRUE(engine.LastError());
    EXPECT_EQ(engine.LastError()->number, pf::script::err::ObjectNotSet);
    EXPECT_EQ(boxes_.size(), 1u);
}

}  // namespace
