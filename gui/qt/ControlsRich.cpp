// The rich edit as a QTextEdit: the model's runs become character formats.
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "gui/qt/ControlsCommon.h"
#include "gui/qt/ControlsInternal.h"
#include "platform/ui/controls/RichEditCtrl.h"

namespace kvqt {

namespace {

// Each run starts from the widget's own font, so a run with no face name or height keeps the
// widget's family or size. Bold, italic, underline and strikeout are set both ways, on or off,
// whatever the base font has.
QTextCharFormat QtCharFormat(const pf::CHARFORMAT& cf, const QFont& base) {
    QTextCharFormat f;
    QFont font = base;
    if (!cf.szFaceName.empty()) font.setFamilies({Qs(cf.szFaceName), QStringLiteral("Noto Sans CJK JP")});
    // There are 1440 twips to an inch, so at 96 dpi one pixel is 15 twips: a height of 200 gives
    // 13 pixels. The lower bound matters for heights 1 to 14, which would divide to 0, a size Qt
    // refuses.
    if (cf.yHeight > 0) font.setPixelSize(std::max(1, cf.yHeight / 15));   // twips at 96 dpi
    font.setBold((cf.dwEffects & pf::CFE_BOLD) != 0);
    font.setItalic((cf.dwEffects & pf::CFE_ITALIC) != 0);
    font.setUnderline((cf.dwEffects & pf::CFE_UNDERLINE) != 0);
    font.setStrikeOut((cf.dwEffects & pf::CFE_STRIKEOUT) != 0);
    f.setFont(font);
    if (!(cf.dwEffects & pf::CFE_AUTOCOLOR)) f.setForeground(QtColor(cf.crTextColor));
    return f;
}

// The user's edit reaches the model as the replacement of the changed middle (the text
// either side keeps its formats), through the same path as a typed selection replacement.
class RichView : public QTextEdit, public ControlView {
public:
    RichView(pf::RichEditCtrl* r, QWidget* parent) : QTextEdit(parent), ControlView(r, this) {
        setProperty(kOwnKeysProperty, true);
        setAcceptRichText(false);
        // The signal also fires for the clear and insertText calls in Refresh, so the syncing()
        // test must come before anything is written to the model.
        connect(this, &QTextEdit::textChanged, [this] {
            auto* rich = static_cast<pf::RichEditCtrl*>(Window());
            if (syncing() || !rich) return;
            // Both texts are compared as UTF-32, so a difference cannot begin or end inside a
            // surrogate pair.
            const std::u32string before = Qs(rich->GetWindowText()).toStdU32String();
            QString now = toPlainText();
            now.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
            const std::u32string after = now.toStdU32String();
            size_t pre = 0;
            while (pre < before.size() && pre < after.size() && before[pre] == after[pre]) ++pre;
            // The suffix may not run into the prefix. For "aa" becoming "aaa" the prefix is 2,
            // which leaves no suffix, and the edit is an insertion of "a" at 2.
            size_t suf = 0;
            while (suf < before.size() - pre && suf < after.size() - pre &&
                   before[before.size() - 1 - suf] == after[after.size() - 1 - suf])
                ++suf;
            // For "abcd" becoming "abXd", pre is 2 and suf is 1: characters 2 to 3 are selected
            // and replaced by "X".
            rich->SetSel(static_cast<int>(pre), static_cast<int>(before.size() - suf));
            rich->ReplaceSel(QString::fromStdU32String(after.substr(pre, after.size() - pre - suf)).toStdString(), true);
            shownRuns_.clear();   // formats of the typed text come from the model
        });
    }

protected:
    void Refresh(pf::Wnd* w) override {
        auto* r = static_cast<pf::RichEditCtrl*>(w);
        setReadOnly((r->GetStyle() & pf::ES_READONLY) != 0);
        const QColor bk = QtColor(r->GetBackgroundColor());
        QPalette pal = palette();
        pal.setColor(QPalette::Base, bk.isValid() ? bk : QPalette().color(QPalette::Base));
        if (pal != palette()) setPalette(pal);
        auto runs = r->GetFormattedRuns();
        // Rebuilding resets the document and the caret, so it is done only when text or formats
        // differ from those last inserted.
        if (runs == shownRuns_) return;
        const int pos = textCursor().position();
        clear();
        QTextCursor c(document());
        for (const auto& [text, cf] : runs) {
            QString t = Qs(text);
            t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            c.insertText(t, QtCharFormat(cf, font()));
        }
        QTextCursor keep(document());
        // characterCount includes the closing paragraph separator, so the last valid position is
        // one less, and 0 in an empty document. The old caret is clamped to it in case the text
        // became shorter.
        keep.setPosition(std::min(pos, document()->characterCount() - 1));
        setTextCursor(keep);
        shownRuns_ = std::move(runs);
    }

private:
    std::vector<std::pair<std::string, pf::CHARFORMAT>> shownRuns_;
};

}  // namespace

QWidget* MakeRichWidget(pf::Wnd* wnd, QWidget* parent) {
    if (auto* r = dynamic_cast<pf::RichEditCtrl*>(wnd)) return new RichView(r, parent);
    return nullptr;
}

}  // namespace kvqt
