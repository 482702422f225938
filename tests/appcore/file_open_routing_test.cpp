// "ファイル > 開く" and the recent-files list with every window kind's file: each file opens the
// window of the kind that wrote it, also where two kinds share an extension.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/appcore/AllKindsFixture.h"
#include "appcore/Subsystems.h"
#include "platform/archive/Archive.h"
#include "platform/base/File.h"
#include "platform/ui/MessageLoop.h"
#include "platform/ui/Messages.h"
#include "platform/ui/dlg/ModalHost.h"
#include "platform/ui/doc/DocIds.h"
#include "platform/ui/doc/DocTemplate.h"
#include "platform/ui/doc/Document.h"
#include "platform/ui/doc/MDI.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"
#include "shell/ClientApp.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"

namespace {

namespace fs = std::filesystem;
using FileOpenRoutingTest = all_kinds::AllKindsTest;

TEST_F(FileOpenRoutingTest, EveryKindsFileOpensItsOwnWindowFromTheOpenDialogAndTheRecentList) {
    struct Row {
        std::string kind;
        std::string path;
    };
    std::vector<Row> rows;
    for (const auto& t : pf::GetDocManager()->GetTemplates()) {
        const std::string ext = t->GetExtension();
        if (ext.empty()) continue;
        const std::string kind = t->GetKindName();
        const fs::path path = dir_ / "data" / (kind + "7" + ext);
        ASSERT_TRUE(pf::WriteFileAtomic(path.string(), FreshFile(*t))) << kind;
        rows.push_back({kind, path.string()});
        // The first tick charts were saved under another extension.
        if (ext == ".cht") {
            const fs::path old = dir_ / "data" / (kind + "8.chv");
            ASSERT_TRUE(pf::WriteFileAtomic(old.string(), FreshFile(*t)));
            rows.push_back({kind, old.string()});
        }
    }
    // Both kinds of each shared extension are in the table.
    for (const char* kind : {"TradeManager", "TradeIdeasAlerts", "ExchangeRateTable", "ExchangeRateConverter"}) {
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const Row& r) { return r.kind == kind; })) << kind;
    }
    ASSERT_GE(rows.size(), 20u);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        chosen_ = row.path;
        main_->SendMessage(pf::WM_COMMAND, pf::ID_FILE_OPEN, 0);
        loop_.PumpPending();
        EXPECT_EQ(OpenKinds(), std::vector<std::string>{row.kind}) << "open dialog";
        CloseAll();

        pf::GetDocManager()->AddToRecentFileList(row.path);
        main_->SendMessage(pf::WM_COMMAND, pf::ID_FILE_MRU_FILE1, 0);
        loop_.PumpPending();
        EXPECT_EQ(OpenKinds(), std::vector<std::string>{row.kind}) << "recent files";
        CloseAll();
    }
    EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// The dialog's file-type list names every kind whole and offers each extension once; kinds that
// share an extension share its entry.
TEST_F(FileOpenRoutingTest, TheOpenDialogsTypeListNamesEveryKindWholeAndEachExtensionOnce) {
    chosen_.clear();
    main_->SendMessage(pf::WM_COMMAND, pf::ID_FILE_OPEN, 0);
    loop_.PumpPending();
    const auto entries = pf::ParseFileFilter(filter_);
    ASSERT_FALSE(entries.empty()) << filter_;
    std::vector<std::string> patterns;
    for (const auto& [name, pattern] : entries) {
        EXPECT_TRUE(std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) << pattern << " twice";
        patterns.push_back(pattern);
        EXPECT_NE(name.find("(" + pattern + ")"), std::string::npos) << name;
    }
    for (const auto& t : pf::GetDocManager()->GetTemplates()) {
        const std::string ext = t->GetExtension();
        if (ext.empty()) continue;
        const std::string kind = t->GetKindName();
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.second == "*" + ext; });
        ASSERT_NE(entry, entries.end()) << kind;
        EXPECT_NE((" " + entry->first + " ").find(" " + kind + " "), std::string::npos) << kind << ": " << entry->first;
    }
}

}  // namespace

namespace {

// A file its kind refuses (empty, or bytes of no document), opened through "ファイル > 開く"
// twice in a row: each time the trader is told and no window opens, no window is left behind
// and no slot of any kind is taken.
TEST_F(FileOpenRoutingTest, ARefusedFileOfEveryKindOpensNothingHoweverOftenItIsTried) {
    int tried = 0;
    for (const auto& t : pf::GetDocManager()->GetTemplates()) {
        const std::string ext = t->GetExtension();
        if (ext.empty()) continue;
        const std::string kind = t->GetKindName();
        for (const std::string& bytes : {std::string(), std::string("\xFF\xFF\x01\x00junk", 8)}) {
            const fs::path path = dir_ / "data" / (kind + "9" + ext);
            ASSERT_TRUE(pf::WriteFileAtomic(path.string(), std::vector<uint8_t>(bytes.begin(), bytes.end()))) << kind;
            // What the kind takes as its document is no refusal (a VWAP document is empty).
            pf::Document* probe = t->CreateNewDocument();
            const bool takes = probe->OnOpenDocument(path.string()) && probe->TookOpenedFile();
            t->RemoveDocument(probe);
            messages_.clear();
            if (takes) continue;
            ++tried;
            for (int attempt = 1; attempt <= 2; ++attempt) {
                SCOPED_TRACE(path.string() + " (" + std::to_string(bytes.size()) + " bytes), attempt " + std::to_string(attempt));
                messages_.clear();
                chosen_ = path.string();
                main_->SendMessage(pf::WM_COMMAND, pf::ID_FILE_OPEN, 0);
                loop_.PumpPending();
                EXPECT_TRUE(OpenKinds().empty());
                EXPECT_TRUE(pf::FrameWnd::GetDocumentFrames().empty());
                EXPECT_FALSE(messages_.empty()) << "the trader is not told";
                // Told in the interface's language: past the file's name, no word of the reader's.
                for (std::string text : messages_) {
                    const std::string name = path.filename().string();
                    for (size_t at; (at = text.find(name)) != std::string::npos;) text.erase(at, name.size());
                    EXPECT_EQ(std::count_if(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }), 0)
                        << text;
                }
                for (int k = 0; k < kWindowKindCount; ++k)
                    EXPECT_EQ(GetWindowRegistry(static_cast<WindowKind>(k)).OpenCount(), 0) << GetWindowKindInfo(static_cast<WindowKind>(k)).kindName;
                CloseAll();
            }
        }
    }
    EXPECT_GE(tried, 20);
}

// A kind with no free slot (the basket window has one) closes a new window with a posted message,
// which the box that names the refused file lets through while it waits: the refused open
// leaves the window already open as it was, and nothing more.
TEST_F(FileOpenRoutingTest, ARefusedFileOfAKindWithNoFreeSlotLeavesItsOpenWindowAlone) {
    pumpInBoxes_ = true;
    int tried = 0;
    for (const auto& t : pf::GetDocManager()->GetTemplates()) {
        const std::string ext = t->GetExtension();
        if (ext.empty()) continue;
        const std::string kind = t->GetKindName();
        const fs::path good = dir_ / "data" / (kind + "7" + ext);
        const fs::path bad = dir_ / "data" / (kind + "9" + ext);
        ASSERT_TRUE(pf::WriteFileAtomic(good.string(), FreshFile(*t))) << kind;
        ASSERT_TRUE(pf::WriteFileAtomic(bad.string(), std::vector<uint8_t>{})) << kind;
        pf::Document* probe = t->CreateNewDocument();
        const bool takes = probe->OnOpenDocument(bad.string()) && probe->TookOpenedFile();
        t->RemoveDocument(probe);
        if (takes) continue;
        SCOPED_TRACE(kind);
        chosen_ = good.string();
        main_->SendMessage(pf::WM_COMMAND, pf::ID_FILE_OPEN, 0);
        loop_.PumpPending();
        ASSERT_EQ(OpenKinds(), std::vector<std::string>{kind});
        const pf::Document* open = t->GetDocuments().front().get();
        // Its kind is full.
        int full = 0;
        for (int k = 0; k < kWindowKindCount; ++k)
            if (GetWindowRegistry(static_cast<WindowKind>(k)).OpenCount() > 0) {
                GetWindowRegistry(static_cast<WindowKind>(k)).SetLimit(1);
                ++full;
            }
        ASSERT_EQ(full, 1);
        ++tried;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            chosen_ = bad.string();
            main_->SendMessage(pf::WM_COMMAND, pf::ID_FILE_OPEN, 0);
            loop_.PumpPending();
            EXPECT_EQ(OpenKinds(), std::vector<std::string>{kind});
            ASSERT_EQ(t->GetDocuments().size(), 1u);
            EXPECT_EQ(t->GetDocuments().front().get(), open);
            EXPECT_EQ(pf::FrameWnd::GetDocumentFrames().size(), 1u);
        }
        CloseAll();
        ResetWindowRegistries((dir_ / "GeneralFile.ini").string());
    }
    EXPECT_GE(tried, 20);
}

}  // namespace
