// The scenarios as a person plays them: each a script run by the driver thread in the child.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRegion>
#include <QTabBar>
#include <QTextEdit>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QFileDialog>
#include <QFontDialog>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QMessageBox>
#include <QPointer>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gui/qt/PaintReplayWidget.h"
#include "gui/qt/Presenter.h"
#include "tests/gui_e2e/TextFit.h"
#include "gui/qt/WidgetFactory.h"
#include "platform/ui/Resource.h"
#include "platform/ui/controls/DateTimeCtrl.h"
#include "platform/ui/controls/ListBox.h"
#include "platform/ui/controls/ListCtrl.h"
#include "platform/ui/dlg/MessageBox.h"
#include "baskets/Baskets.h"
#include "baskets/BasketsDoc.h"
#include "baskets/Bullet.h"
#include "platform/ui/doc/ControlBar.h"
#include "platform/ui/doc/MDI.h"
#include "platform/ui/doc/MDIArrange.h"
#include "platform/ui/doc/Splitter.h"
#include "charts/ChartCompareView.h"
#include "charts/ChartKinds.h"
#include "eurobox/EuroBox.h"
#include "futures/FuturesDepth.h"
#include "futures/FuturesDome.h"
#include "futures/FuturesPanes.h"
#include "futures/FuturesTimeOfSale.h"
#include "futures/StockBoxFuturesView.h"
#include "res/ids/FuturesBox.h"
#include "shell/controls/SymbolEdit.h"
#include "futures/FuturesTree.h"
#include "futures/LadderListCtrl.h"
#include "ordertools/OpenOrdersDlg.h"
#include "ordertools/OrderChangeDlg.h"
#include "ordertools/ReserveOrderDlg.h"
#include "res/ids/FuturesDome.h"
#include "res/ids/OrderDialogsB.h"
#include "shell/controls/TreeComboBox.h"
#include "quotes/AddSymbolDlg.h"
#include "quotes/HammerView.h"
#include "quotes/InfoBarView.h"
#include "quotes/MarketView.h"
#include "quotes/PositionMonitorView.h"
#include "quotes/SymbolEditDlg.h"
#include "quotes/Ticker.h"
#include "quotes/TimeAndSale.h"
#include "res/ResourceIds.h"
#include "res/ids/AccountPages.h"
#include "res/ids/EuroBox.h"
#include "res/ids/Axe.h"
#include "res/ids/Baskets.h"
#include "res/ids/Bullet.h"
#include "res/ids/Hotkeys.h"
#include "res/ids/Orders.h"
#include "res/ids/InfoBar.h"
#include "res/ids/OrderHistory.h"
#include "res/ids/TopList.h"
#include "shell/AccountSelectDlg.h"
#include "shell/ClientApp.h"
#include "shell/LayoutDlgs.h"
#include "shell/Layouts.h"
#include "sim/OptionSeries.h"
#include "shell/LoginDlg.h"
#include "shell/MainFrame.h"
#include "net/Dispatcher.h"
#include "net/InboundRing.h"
#include "shell/PersistFrames.h"
#include "shell/controls/FormViewUpdateWnd.h"
#include "shell/controls/SessionState.h"
#include "shell/controls/WindowKinds.h"
#include "shell/controls/WindowRegistry.h"
#include "books/ADAP.h"
#include "stockbox/StockBox.h"
#include "stockbox/StockBoxDoc.h"
#include "stockbox/StockBoxFeedCore.h"
#include "tests/gui_e2e/ChartViewScenarios.h"
#include "tests/gui_e2e/Driver.h"
#include "trademgr/TradeManager.h"
#include "trademgr/TradeMgrSheet.h"
#include "trademgr/TradeMngAutoOpenOrder.h"
#include "trademgr/TradeMngOpenOrder.h"
#include "trading/OrderList.h"
#include "trading/OrderTicket.h"
#include "trading/PositionList.h"
#include "trading/TradeEngine.h"
#include "trading/BasketStore.h"
#include "alerts/ActiveXAlerts.h"
#include "alerts/AlertFilterDlg.h"
#include "alerts/AlertNameDlg.h"
#include "alerts/AlertSetupView.h"
#include "alerts/AlertsView.h"
#include "alerts/GeneralAlertDlg.h"
#include "alerts/PriceAlertDlg.h"
#include "alerts/PriceAlertView.h"
#include "alerts/StandInAlertControl.h"
#include "alerts/SymbolListDlg.h"
#include "res/ids/AlertSetup.h"
#include "res/ids/PriceAlert.h"
#include "shell/LinkRegistry.h"
#include "platform/ui/controls/Button.h"
#include "trading/AlertRecords.h"
#include "sim/OptionSeries.h"

namespace gui_e2e {
namespace {

// LogInConnected and RefusedLogin both hand this pair to LogIn, which types it into the log-in
// dialog as a person would.
constexpr const char* kUser = "alice";
constexpr const char* kPassword = "s3cret";

// The scenario's parameter, read from the environment. An unset variable gives an empty string,
// because a std::string must not be built from a null pointer. RefusedLogin takes the whole text
// as its refusal code, while BookArg picks key=value words out of it.
std::string Arg() {
    const char* a = std::getenv("KV_E2E_ARG");
    return a != nullptr ? a : "";
}

// The argument is a copy because QString::remove edits in place. Each '&' goes, a doubled one
// included, so "A&&B" reads "AB".
QString Plain(QString s) { return s.remove('&'); }

// A top-level window the X server shows: mapped, and exposed at least once.
bool Exposed(QWidget* w) {
    // The tests build on one another: isVisible() turns true as soon as the widget is asked to
    // show, windowHandle() is null for a widget without a native window of its own, and only the
    // handle knows whether the window system has exposed it.
    return w != nullptr && w->isVisible() && w->windowHandle() != nullptr && w->windowHandle()->isExposed();
}

// ---- what is on screen (Qt thread) -------------------------------------------------------

template <class T>
T* ModelWindowShown() {
    // Goes from the screen back to the model: a visible top-level WndView names its model window,
    // and the cast keeps only a T. The first match is returned. A window whose view sits inside
    // another widget is not a top-level one and is not found here, so an answer of null does not
    // prove that the model window is gone.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible()) continue;
        if (auto* v = dynamic_cast<kvqt::WndView*>(w))
            if (auto* m = dynamic_cast<T*>(v->Window())) return m;
    }
    return nullptr;
}

// A box is found by a part of its text, so callers may pass a trimmed or shortened message.
// Scripts call this anew in each condition rather than keep the pointer, since the box can be gone
// by the next look.
QMessageBox* BoxWithText(const QString& part) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->text().contains(part)) return box;
    return nullptr;
}

// The property "kvId" ties a Qt button to the model's answer, such as pf::IDYES, so a script need
// not know the button's label. A null box gives null, which lets the call be chained straight onto
// BoxWithText.
QAbstractButton* BoxButton(QMessageBox* box, int id) {
    if (box == nullptr) return nullptr;
    for (QAbstractButton* b : box->buttons())
        if (b->property("kvId").toInt() == id) return b;
    return nullptr;
}

// Looks through the first ten registry slots and returns the first stock box. The registry lock
// covers the walk only and is released on return, so the pointer is for use within the same call
// on the Qt thread; scripts look the box up again each time.
CStockBox* FirstStockBox() {
    CWindowRegistry& reg = GetWindowRegistry(WindowKind::Stocks);
    pf::CsGuard g(reg.Lock());
    for (int i = 0; i < 10; ++i)
        if (auto* box = dynamic_cast<CStockBox*>(reg.WindowAtLocked(i))) return box;
    return nullptr;
}

// A menu text as read, without its mnemonic: "ウィンドウ(&W)" reads "ウィンドウ".
QString Readable(const QString& text) {
    // The suffix is four characters long and is cut only when something stands before it.
    // "ウィンドウ(&W)" has nine characters: '(' is at 5, '&' at 6 and ')' at 8, so the last four go and
    // five remain. A mark inside the text, as in "&File", is left to Plain.
    QString s = text.trimmed();
    if (s.size() > 4 && s.endsWith(')') && s[s.size() - 4] == '(' && s[s.size() - 3] == '&') s.chop(4);
    return Plain(s).trimmed();
}

// The match is on the whole readable text, so an ending "..." belongs to the name a script must
// give, as in "レイアウトを開く...". With several actions of one name the first is taken; null means none.
QAction* ActionNamed(const QList<QAction*>& actions, const QString& text) {
    for (QAction* a : actions)
        if (Readable(a->text()) == text) return a;
    return nullptr;
}

// Lists the raw texts, mnemonic marks and all, in quotes, for a failure message that shows what
// the menu held instead of the wanted item.
std::string Texts(const QList<QAction*>& actions) {
    std::string s;
    for (QAction* a : actions) s += "\"" + a->text().toStdString() + "\" ";
    return s;
}

// ---- the pieces every scenario uses --------------------------------------------------------

struct Ui {
    // Gives the driver a one-line account of the first stock box. The function captures nothing,
    // so it does not depend on this Ui staying alive. BookWindow and MarketViewWindow put their
    // own description in its place, because the stock box is not what they exercise.
    explicit Ui(Driver& driver) : d(driver) {
        d.describeModel = [] {
            CStockBox* box = FirstStockBox();
            if (box == nullptr) return std::string();
            return "stock box symbol=" + std::string(box->GetSymbolKey()) + " edit=\"" + box->m_SymbolEdit.GetWindowText() +
                   "\" price=\"" + box->m_PriceEdit.GetWindowText() + "\" quantity=\"" + box->m_QuantityEdit.GetWindowText() +
                   "\" route=\"" + box->m_Settings.route + "\" type=\"" + box->m_Settings.orderType + "\" status=\"" +
                   box->m_StatusEdit.GetWindowText() + "\" title=\"" + box->GetTitleText() + "\"";
        };
    }
    Driver& d;

    kvqt::Presenter& P() { return d.Presenter(); }
    // The step from a model window to the widget that shows it. Null in gives null out, so the
    // lookups of a window that may be missing can be chained without a test at each call.
    QWidget* W(pf::Wnd* wnd) { return wnd != nullptr ? P().FindWidget(wnd) : nullptr; }
    QWidget* LoginWidget() { return W(ModelWindowShown<CLoginDlg>()); }
    QWidget* LoginItem(uint32_t id) {
        CLoginDlg* dlg = ModelWindowShown<CLoginDlg>();
        return dlg != nullptr ? W(dlg->GetDlgItem(id)) : nullptr;
    }
    // Null until the model's main window exists and has a widget. The widget found may lie inside
    // the frame, so window() climbs to the top-level widget before the cast.
    QMainWindow* Main() {
        pf::Wnd* m = d.App().m_pMainWnd;
        QWidget* w = m != nullptr && m->GetSafeHwnd() ? W(m) : nullptr;
        return w != nullptr ? qobject_cast<QMainWindow*>(w->window()) : nullptr;
    }
    // A control is named by pointer to member, as in Box(&CStockBox::m_SymbolEdit), so each call
    // starts from the box that is open now. A box closed or opened again in between gives null or
    // the new widget, not one kept from before.
    template <class T>
    QWidget* Box(T CStockBox::*item) {
        CStockBox* box = FirstStockBox();
        return box != nullptr ? W(&(box->*item)) : nullptr;
    }

    // A message box with the text: shown, usable, answered by a click on `button`.
    void AnswerBoxByClick(const std::string& step, const QString& text, int button) {
        d.SetStep(step);
        d.Until("a message box \"" + text.toStdString() + "\" is shown", [&] { return BoxWithText(text) != nullptr; });
        // The finding is carried out of the Qt-thread call as text, and Fail is then called from
        // the script itself. An empty text means the box has the wanted button and is the active
        // modal window, the one that takes input.
        std::string state;
        d.OnUi([&] {
            QMessageBox* box = BoxWithText(text);
            QAbstractButton* b = BoxButton(box, button);
            if (b == nullptr) state = "it has no such button";
            else if (QApplication::activeModalWidget() != box) state = "it is not the active modal window";
        });
        if (!state.empty()) d.Fail(step, "message box \"" + text.toStdString() + "\": " + state);
        d.Ok(step + "_shown");
        // The box and its button are looked up again at the moment of the click rather than
        // carried over from the check above, where the pointer was valid only inside that call.
        d.Click([text, button] { return static_cast<QWidget*>(BoxButton(BoxWithText(text), button)); });
        // The answer may end the program: its box is then gone too.
        if (!d.Poll([&] { return BoxWithText(text) == nullptr; }, 10000) && d.UiAlive())
            d.Fail(step, "the message box \"" + text.toStdString() + "\" stays open after the click on its button");
        d.Ok(step + "_answered");
    }

    // Types the user and the password into the log-in dialog and presses Enter.
    void LogIn(const std::string& user, const std::string& password) {
        d.SetStep("login_dialog");
        d.Until("the log-in dialog is shown", [&] { QWidget* w = LoginWidget(); return w != nullptr && w->isVisible(); });
        std::string state;
        // LoginWidget() is used without a null test here because the wait above has just seen the
        // dialog visible. The user edit is looked up separately, since a dialog can be shown while
        // its edit is missing or disabled.
        d.OnUi([&] {
            QWidget* w = LoginWidget();
            if (!w->isEnabled()) state = "the log-in dialog is disabled";
            else if (LoginItem(IDC_LOGIN_USER) == nullptr || !LoginItem(IDC_LOGIN_USER)->isEnabled()) state = "the user edit is missing or disabled";
        });
        if (!state.empty()) d.Fail("login_dialog", state);
        // Mapped and drawn, not only made: a window manager may leave a window it was never
        // asked to map again withdrawn.
        d.Until("the log-in dialog is on screen", [&] { return Exposed(LoginWidget()); }, 10000);
        // Being active and having the focus in the user edit are waited for one after the other,
        // so a failure tells which of the two did not come. Typing before both hold could send the
        // keys elsewhere.
        d.Until("the log-in dialog is the active window", [&] { return QApplication::activeWindow() == LoginWidget(); }, 10000);
        d.Until("the user edit has the focus", [&] { return QApplication::focusWidget() == LoginItem(IDC_LOGIN_USER); }, 5000);
        d.Ok("login_dialog");

        d.SetStep("login_typed");
        // The keys are sent to the dialog, not to one of its edits, so the focus decides which
        // field takes them. That is why the focus is waited for before the name is typed and again
        // after Tab.
        auto dlg = [this] { return LoginWidget(); };
        d.Type(dlg, user);
        d.Until("the user edit holds the typed name", [&] {
            CLoginDlg* m = ModelWindowShown<CLoginDlg>();
            return m != nullptr && m->GetDlgItemText(IDC_LOGIN_USER) == user;
        }, 10000);
        d.Key(dlg, Qt::Key_Tab);
        d.Until("Tab moves the focus to the password edit", [&] { return QApplication::focusWidget() == LoginItem(IDC_LOGIN_PASSWORD); }, 5000);
        d.Type(dlg, password);
        // Only the number of characters is compared, unlike the user name above, which is compared
        // in full.
        d.Until("the password edit holds the typed password", [&] {
            CLoginDlg* m = ModelWindowShown<CLoginDlg>();
            return m != nullptr && m->GetDlgItemText(IDC_LOGIN_PASSWORD).size() == password.size();
        }, 10000);
        d.Ok("login_typed");
        d.Key(dlg, Qt::Key_Return);
        d.SetStep("login_sent");
        // This shows only that the dialog has gone. Whether the server took the log-in is for the
        // caller to find out: LogInConnected waits for the main frame, RefusedLogin for the
        // refusal's box.
        d.Until("Enter closes the log-in dialog", [&] { return ModelWindowShown<CLoginDlg>() == nullptr; }, 10000);
        d.Ok("login_sent");
    }

    // Logs in and waits for the connected main frame (the account dialog answered if asked).
    void LogInConnected() {
        LogIn(kUser, kPassword);
        d.SetStep("connected");
        // Either outcome ends this wait, as the account dialog does not always come. For the main
        // frame the title alone is not enough: g_LoginDataDone must be set too, so that scenarios
        // start with the log-in data in place.
        d.Until("the account dialog or the connected main frame", [&] {
            if (ModelWindowShown<CAccountSelectDlg>() != nullptr) return true;
            QMainWindow* m = Main();
            return m != nullptr && m->isVisible() && m->windowTitle().contains("Connect server OK") && g_LoginDataDone.load() != 0;
        }, 30000);
        // The wait says that one of the two conditions held, not which one, so the dialog is asked
        // for once more to choose the path.
        bool asked = false;
        d.OnUi([&] { asked = ModelWindowShown<CAccountSelectDlg>() != nullptr; });
        if (asked) {
            d.Until("the account dialog is on screen and active", [&] {
                QWidget* w = W(ModelWindowShown<CAccountSelectDlg>());
                return Exposed(w) && QApplication::activeWindow() == w;
            }, 10000);
            d.Ok("account_dialog");
            d.Click([this] {
                CAccountSelectDlg* dlg = ModelWindowShown<CAccountSelectDlg>();
                return dlg != nullptr ? W(dlg->GetDlgItem(pf::IDOK)) : nullptr;
            });
            // A layout restored at log-in opens its windows (dozens, each asking the servers)
            // before the dialog's close is seen.
            d.Until("OK closes the account dialog", [&] { return ModelWindowShown<CAccountSelectDlg>() == nullptr; }, 60000);
            d.Ok("account_chosen");
            // When the dialog appeared, the first wait ended on it and said nothing about the
            // connection. The main frame's condition is therefore waited for here as well, so that
            // both paths reach "connected" with the same guarantee.
            d.Until("the main frame shows \"Connect server OK\" with the log-in data done", [&] {
                QMainWindow* m = Main();
                return m != nullptr && m->isVisible() && m->windowTitle().contains("Connect server OK") && g_LoginDataDone.load() != 0;
            }, 30000);
        }
        d.Ok("connected");
    }

    // Opens a menu bar item's pop-up, then (sub)items, each by a click.
    void Menu(const std::string& step, const std::vector<QString>& path) {
        // The path must hold at least the menu bar's title. With {"ファイル", "終了"} the title is
        // clicked first; the loop then runs once, for the last item, whose click must also trigger
        // its action.
        d.SetStep(step);
        std::string bar;
        // Polled by hand rather than with Until, so that the failure can name the titles that were
        // there. Each try writes them anew, and the message shows what the last one saw.
        if (!d.Poll([&] {
                QMainWindow* m = Main();
                bar = m != nullptr && m->menuBar() != nullptr ? Texts(m->menuBar()->actions()) : "no menu bar";
                return m != nullptr && m->menuBar() != nullptr && ActionNamed(m->menuBar()->actions(), path[0]) != nullptr;
            }, 5000))
            d.Fail(step, "the menu bar has no \"" + path[0].toStdString() + "\" (shown: " + bar + ")");
        // The bar's title is found in the very call that clicks it: the bar is rebuilt when the
        // active window's menu replaces it.
        const QString first = path[0];
        // The widget and the point in it come from two functions, so both are worked out late. If
        // the title has vanished meanwhile, the point (-1, -1) lies outside the bar and hits no
        // other title.
        d.Click([this] { return static_cast<QWidget*>(Main()->menuBar()); }, [this, first] {
            QMenuBar* bar = Main()->menuBar();
            QAction* title = ActionNamed(bar->actions(), first);
            return title != nullptr ? bar->actionGeometry(title).center() : QPoint(-1, -1);
        });
        for (size_t i = 1; i < path.size(); ++i) {
            const QString item = path[i];
            std::string seen;
            // With a sub-menu open, Qt's active pop-up is the innermost menu, so the same lookup
            // serves each level of the path. The titles seen are kept for the failure message, as
            // for the menu bar.
            if (!d.Poll([&] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    seen = menu != nullptr ? Texts(menu->actions()) : "no pop-up";
                    return menu != nullptr && ActionNamed(menu->actions(), item) != nullptr;
                }, 10000))
                d.Fail(step, "the menu item \"" + item.toStdString() + "\" does not show (shown: " + seen + ")");
            // Guarded pointers, because a menu can be rebuilt or deleted between this lookup and
            // the click; they then read null instead of dangling.
            QPointer<QMenu> menu;
            QPointer<QAction> target;
            d.OnUi([&] {
                menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                target = ActionNamed(menu->actions(), item);
            });
            // Whether the click reached the item, apart from what the command then does.
            auto triggered = std::make_shared<std::atomic<bool>>(false);
            // Only the last item runs a command, so only it is watched. The connection outlives
            // this function, which is why the lambda holds its own share of the flag, and it ends
            // with the action, which is its context object.
            if (i + 1 == path.size())
                d.OnUi([&] { QObject::connect(target, &QAction::triggered, target, [triggered] { *triggered = true; }); });
            d.ClickMenuItem(menu, target, item);
            if (i + 1 == path.size())
                d.Until("the click on \"" + item.toStdString() + "\" triggers it", [triggered] { return triggered->load(); }, 10000);
            // An item in the middle of the path opens a sub-menu. Waiting until the next item is
            // found in the active pop-up keeps the next round from searching the parent menu,
            // which is still open.
            if (i + 1 < path.size()) {
                const QString next = path[i + 1];
                d.Until("the sub-menu with \"" + next.toStdString() + "\" opens", [&] {
                    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                    return menu != nullptr && ActionNamed(menu->actions(), next) != nullptr;
                }, 10000);
            }
        }
        // An open pop-up grabs the mouse and the keyboard, so the next step's clicks would go to
        // it. The step ends only when no pop-up is left.
        d.Until("the menu closes after the choice", [] { return QApplication::activePopupWidget() == nullptr; }, 10000);
        d.Ok(step);
    }

    // Opens a stock box from the menu and enters the symbol by typing it and pressing Enter.
    void OpenStockBox(const std::string& symbol) {
        Menu("menu_stock_box", {"トレードツール", "注文ボックス", "証券"});
        d.SetStep("stock_box_open");
        // A visible window is not enough to type into: the symbol edit must have its widget, and
        // the box must report itself initialised.
        d.Until("a stock box is shown", [&] {
            CStockBox* box = FirstStockBox();
            QWidget* w = box != nullptr ? W(box) : nullptr;
            return w != nullptr && w->isVisible() && W(&box->m_SymbolEdit) != nullptr && box->IsInitialised();
        });
        d.Ok("stock_box_open");
        d.SetStep("symbol_typed");
        auto edit = [this] { return Box(&CStockBox::m_SymbolEdit); };
        d.Click(edit);
        d.Until("the symbol edit has the focus after a click", [&] { return QApplication::focusWidget() == edit(); }, 5000);
        d.Type(edit, symbol);
        d.Until("the symbol edit holds " + symbol, [&] {
            CStockBox* box = FirstStockBox();
            return box != nullptr && box->m_SymbolEdit.GetWindowText() == symbol;
        }, 10000);
        d.Ok("symbol_typed");
        d.Key(edit, Qt::Key_Return);
        d.SetStep("symbol_entered");
        // The key the box takes has a "US" prefix in front of what was typed: "MSFT" gives
        // "USMSFT". The edit's own text was checked before Enter, so a failure here concerns the
        // taking of the symbol, not the typing.
        d.Until("Enter makes the box show " + symbol, [&] {
            CStockBox* box = FirstStockBox();
            return box != nullptr && std::string(box->GetSymbolKey()) == "US" + symbol;
        }, 10000);
        d.Ok("symbol_entered");
    }

    // Replaces an edit's text as a person does: click, select all, type.
    template <class E>
    void Retype(const std::string& step, E CStockBox::*item, const std::string& text) {
        // Used for the click, the focus test and the keys alike, so each of them addresses the
        // widget the edit has at that moment.
        auto w = [this, item] {
            CStockBox* box = FirstStockBox();
            return box != nullptr ? W(&(box->*item)) : nullptr;
        };
        d.SetStep(step);
        d.Click(w);
        d.Until("the edit has the focus after a click", [&] { return QApplication::focusWidget() == w(); }, 5000);
        // The old text removed with End and Backspace.
        size_t old = 0;
        // The length is read once, before the first key, and gives the number of Backspaces: an
        // edit holding "100" gets End and then three of them. End comes first because the click
        // may have put the caret anywhere in the text.
        d.OnUi([&] { old = (FirstStockBox()->*item).GetWindowText().size(); });
        d.Key(w, Qt::Key_End);
        for (size_t i = 0; i < old; ++i) d.Key(w, Qt::Key_Backspace);
        d.Type(w, text);
        // Compared with the whole text, so a character left over from the old value fails here and
        // does not end up in an order.
        d.Until("the edit holds \"" + text + "\"", [&] {
            CStockBox* box = FirstStockBox();
            return box != nullptr && (box->*item).GetWindowText() == text;
        }, 10000);
        d.Ok(step);
    }

    // Both values must be above zero. LimitOrderAndCancel works its price out from the last price,
    // so it must not start before there is one.
    void WaitForQuote() {
        d.SetStep("quote");
        d.Until("the box has a quote", [] {
            CStockBox* box = FirstStockBox();
            return box != nullptr && box->QuoteForOrders().last > 0 && box->QuoteForOrders().ask > 0;
        });
        d.Ok("quote");
    }

    // For the box's own controls, named by member. The click is only asked for here; what it
    // brings about, such as a confirmation box, is waited for by the caller.
    template <class B>
    void ClickBoxButton(B CStockBox::*item) {
        d.Click([this, item] {
            CStockBox* box = FirstStockBox();
            return box != nullptr ? W(&(box->*item)) : nullptr;
        });
    }

    // The program's own ending is not under test here.
    void End() {
        // std::nullopt names no exit code, whereas RefusedLogin and Quit, where the ending is what
        // is being tried, expect 0.
        d.QuitProgram();
        d.ExpectExit(std::nullopt);
    }
};

// Two decimals, so 36.666 becomes "36.67". The text is both typed into the price edit and quoted
// in the order_open sync, so the two cannot differ by rounding.
std::string Money(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The newest working-order entry of a symbol: its id (the TradeID once confirmed) and status.
std::pair<std::string, char> NewestOrder(const std::string& symbolKey) {
    // Before the trade engine or its list exists the answer is an empty id with status 0, so a
    // script can ask at any time. The first entry that matches is returned, so "newest" rests on
    // the order of Entries(). Within an entry the newest version of the ticket supplies the
    // status.
    if (g_TradeEngine == nullptr || !g_TradeEngine->GetWorkingOrders()) return {"", 0};
    for (const COrderEntryInfo& e : g_TradeEngine->GetWorkingOrders()->Entries()) {
        CTicketPtr t = e.versions ? e.versions->GetNewest() : nullptr;
        if (t && t->GetSymbol() == symbolKey) return {e.id, t->GetStatus()};
    }
    return {"", 0};
}

// ---- the scripts ---------------------------------------------------------------------------

void RefusedLogin(Driver& d) {
    Ui ui(d);
    const std::string code = Arg();
    // Relates the refusal code given to the scenario to the message the program must show for it.
    // A new code needs an entry here, or the scenario stops at its start.
    static const std::map<std::string, uint32_t> kMessage = {
        {"7", IDS_ALREADY_LOGGED_IN}, {"4", IDS_USER_SETUP_FAILED}, {"G", IDS_ACCESS_RESTRICTED}, {"H", IDS_WRONG_CLIENT_VERSION}};
    const auto it = kMessage.find(code);
    // Fails before anything is typed. The code below uses the entry found without a further test,
    // so it relies on Fail not coming back.
    if (it == kMessage.end()) d.Fail("start", "no message known for the refusal " + code);
    ui.LogIn(kUser, kPassword);
    QString text;
    // The message is taken from the program's own string table instead of being repeated here. It
    // is trimmed because the box is searched for this text as a part of its own.
    d.OnUi([&] { text = QString::fromStdString(pf::LoadString(it->second)).trimmed(); });
    ui.AnswerBoxByClick("refusal_box", text, pf::IDOK);
    // Nothing here asks the program to quit: after a refused log-in, the answer to the box has to
    // end it with code 0.
    d.ExpectExit(0);
}

void Login(Driver& d) {
    Ui ui(d);
    ui.LogInConnected();
    ui.End();
}

void StockBoxSymbol(Driver& d) {
    Ui ui(d);
    ui.LogInConnected();
    ui.OpenStockBox("MSFT");
    // The sync names the full key with its "US" prefix, not the four letters that were typed.
    d.Sync("subscribed symbol=USMSFT");
    ui.End();
}

void LimitOrderAndCancel(Driver& d) {
    Ui ui(d);
    ui.LogInConnected();
    ui.OpenStockBox("MSFT");
    ui.WaitForQuote();
    double last = 0;
    d.OnUi([&] { last = FirstStockBox()->QuoteForOrders().last; });
    // Half the last price keeps the buy well under the market, so that it rests and can be
    // cancelled; one dollar is the floor. A last price of 36.66 gives 18.33, and one of 1.50 gives
    // 1.00 rather than 0.75.
    const std::string price = Money(std::max(1.0, last * 0.5));
    ui.Retype("price_typed", &CStockBox::m_PriceEdit, price);
    ui.ClickBoxButton(&CStockBox::m_BuyButton);
    QString head;
    d.OnUi([&] { head = QString::fromStdString(pf::LoadString(IDS_ORDER_CONFIRM_HEAD)); });
    ui.AnswerBoxByClick("buy_confirm", head, pf::IDYES);
    d.SetStep("order_rests");
    std::string id;
    // The id is written outside the condition so that its last value stays for the cancel check
    // further down. rfind("7", 0) == 0 is a test for "starts with 7": an order not yet confirmed
    // carries another id, and the wait goes on until it is renamed.
    d.Until("the box's order is confirmed by the server (renamed to its TradeID)", [&] {
        id = NewestOrder("USMSFT").first;
        return id.rfind("7", 0) == 0;
    });
    d.Ok("order_rests");
    d.Sync("order_open price=" + price);
    ui.ClickBoxButton(&CStockBox::m_CancelButton);
    // The cancel question is found by the same heading as the buy question. The earlier box was
    // seen to close, so the text cannot match that one.
    ui.AnswerBoxByClick("cancel_confirm", head, pf::IDYES);
    d.Sync("order_cancelled");
    d.SetStep("order_cancelled_in_model");
    d.Until("the box's order is cancelled in the working orders", [&] {
        // Both the id and the status must fit: the entry has to be the very order confirmed above
        // and carry the status 'L'. An order of the same symbol with another id does not pass.
        const auto [now, status] = NewestOrder("USMSFT");
        return now == id && status == 'L';
    });
    d.Ok("order_cancelled_in_model");
    ui.End();
}

void MarketBuy(Driver& d) {
    Ui ui(d);
    ui.LogInConnected();
    ui.OpenStockBox("MSFT");
    ui.WaitForQuote();
    // The order type combo: opened by a click, "MKT" picked by a click in its list.
    d.SetStep("market_type");
    auto combo = [&ui] { return ui.Box(&CStockBox::m_OrderTypeCombo); };
    d.Click(combo);
    QPoint at;
    QPointer<QWidget> view;
    // The condition also collects what the click needs: the cell's centre and the viewport whose
    // coordinates it is in. They are set only on the way to true, when the list is visible and
    // holds "MKT", so the click never uses a half-filled pair.
    d.Until("the order type list drops down", [&] {
        auto* c = qobject_cast<QComboBox*>(combo());
        if (c == nullptr || !c->view() || !c->view()->isVisible()) return false;
        const int row = c->findText("MKT");
        if (row < 0) return false;
        at = c->view()->visualRect(c->model()->index(row, 0)).center();
        view = c->view()->viewport();
        return true;
    }, 10000);
    // The target is the viewport and not the list itself, because visualRect gives positions in
    // viewport coordinates.
    d.Click([&view] { return view.data(); }, at);
    // The selected row and the box's stored setting are both checked. The order is built by the
    // box, so a combo that merely shows "MKT" would prove little.
    d.Until("the box's order type is MKT", [] {
        CStockBox* box = FirstStockBox();
        return box != nullptr && box->m_OrderTypeCombo.GetCurSel() == 1 && std::string(box->m_Settings.orderType) == "MKT";
    }, 10000);
    d.Ok("market_type");
    ui.ClickBoxButton(&CStockBox::m_BuyButton);
    QString head;
    d.OnUi([&] { head = QString::fromStdString(pf::LoadString(IDS_ORDER_CONFIRM_HEAD)); });
    ui.AnswerBoxByClick("buy_confirm", head, pf::IDYES);
    d.SetStep("position_shown");
    std::string title;
    // The title is the evidence of the fill: it must contain "Long " with its trailing blank. No
    // time limit is given, so the driver's own default applies.
    d.Until("the box shows the long position", [&] {
        CStockBox* box = FirstStockBox();
        title = box != nullptr ? box->GetTitleText() : "";
        return title.find("Long ") != std::string::npos;
    });
    d.Ok("position_shown");
    CheckTextsWhole(d, "stock_box_texts_whole", [&ui] { return ui.W(FirstStockBox()); });
    d.Sync("filled");
    ui.End();
}

void Hotkey(Driver& d) {
    Ui ui(d);
    ui.LogInConnected();
    ui.OpenStockBox("MSFT");
    ui.WaitForQuote();
    auto edit = [&ui] { return ui.Box(&CStockBox::m_SymbolEdit); };
    d.SetStep("hotkey");
    // Nothing is clicked after the symbol was entered, so the focus should still be in the symbol
    // edit. The shortcut is sent to that edit, and this wait makes sure it is where a person's
    // keys would go too.
    d.Until("the symbol edit keeps the focus", [&] { return QApplication::focusWidget() == edit(); }, 5000);
    d.Key(edit, Qt::Key_B, Qt::ControlModifier);
    d.Ok("hotkey_pressed");
    // No confirmation box is answered between the key press and this sync, unlike the orders
    // placed by a click on the buy button.
    d.Sync("hotkey_order");
    ui.End();
}

void KeyboardAnswer(Driver& d) {
    Ui ui(d);
    ui.LogInConnected();
    ui.OpenStockBox("MSFT");
    ui.WaitForQuote();
    // Letters in the quantity make the buy button raise the input error box instead of the order
    // confirmation; that box is what this scenario answers.
    ui.Retype("quantity_typed", &CStockBox::m_QuantityEdit, "abc");
    ui.ClickBoxButton(&CStockBox::m_BuyButton);
    d.SetStep("input_error_box");
    const QString text = "Please enter an integer";
    d.Until("the input error box is shown", [&] { return BoxWithText(text) != nullptr; });
    // Being shown is not enough for a keyboard answer: the keys go to the active window, so the
    // box must be that before Enter is pressed.
    d.Until("the input error box is the active window", [&] {
        QMessageBox* box = BoxWithText(text);
        return box != nullptr && QApplication::activeWindow() == box && box->isEnabled();
    }, 10000);
    d.Ok("input_error_box");
    d.Key([&] { return static_cast<QWidget*>(BoxWithText(text)); }, Qt::Key_Return);
    d.SetStep("input_error_answered");
    d.Until("Enter closes the box", [&] { return BoxWithText(text) == nullptr; }, 10000);
    d.Ok("input_error_answered");
    // The box gives the caret back to the field that had it, in Qt and in the model alike, so
    // the next key typed lands there; the same after an answer by click.
    auto quantity = [&ui] { return ui.Box(&CStockBox::m_QuantityEdit); };
    // Checks the focus on both sides and then proves it with one key. The letter must not be in
    // the edit yet, since the check only looks for it somewhere in the text.
    const auto nextKeyLands = [&](const std::string& step, const std::string& letter) {
        d.SetStep(step);
        d.Until("the quantity edit has the focus again, in Qt and in the model", [&] {
            CStockBox* box = FirstStockBox();
            return box != nullptr && QApplication::focusWidget() == quantity() && pf::Wnd::GetFocus() == &box->m_QuantityEdit;
        }, 10000);
        d.Type(quantity, letter);
        // The letter has to be in the model's text, and the widget has to show exactly that text.
        // A key that reached only one of the two sides fails here.
        d.Until("the key typed next lands in the quantity edit, and its widget shows it", [&] {
            CStockBox* box = FirstStockBox();
            auto* shown = qobject_cast<QLineEdit*>(quantity());
            return box != nullptr && shown != nullptr && box->m_QuantityEdit.GetWindowText().find(letter) != std::string::npos &&
                   shown->text().toStdString() == box->m_QuantityEdit.GetWindowText();
        }, 10000);
        d.Ok(step);
    };
    nextKeyLands("next_key_after_enter", "x");
    ui.ClickBoxButton(&CStockBox::m_BuyButton);
    ui.AnswerBoxByClick("input_error_again", text, pf::IDOK);
    // Another letter than the first time: the "x" typed after Enter is still in the edit, so
    // looking for "x" again would succeed at once without a new key having arrived.
    nextKeyLands("next_key_after_click", "y");
    ui.End();
}

void Quit(Driver& d) {
    Ui ui(d);
    ui.LogInConnected();
    ui.Menu("menu_exit", {"ファイル", "終了"});
    QString confirm, save;
    // Both texts are read while the program is surely running, before the answers that end it.
    d.OnUi([&] {
        confirm = QString::fromStdString(pf::LoadString(IDS_CONFIRM_EXIT));
        save = QString::fromStdString(pf::LoadString(IDS_SAVE_LAYOUT));
    });
    ui.AnswerBoxByClick("confirm_exit", confirm, pf::IDYES);
    // This answer ends the program. AnswerBoxByClick allows for that: a box that cannot be seen
    // closing is no failure once the interface is no longer alive. "No" leaves the saved layouts
    // as they were.
    ui.AnswerBoxByClick("save_layout", save, pf::IDNO);
    d.ExpectExit(0);
}

void Reconnect(Driver& d) {
    Ui ui(d);
    ui.LogInConnected();
    ui.OpenStockBox("MSFT");
    d.Sync("drop");
    QString lost;
    // Trimmed for the same reason as the refusal text: the notice is recognised by a part of its
    // message.
    d.OnUi([&] { lost = QString::fromStdString(pf::LoadString(IDS_NOTICE_MAIN_LOST)).trimmed(); });
    d.SetStep("notice_open");
    d.Until("the connection notice opens", [&] { return BoxWithText(lost) != nullptr; }, 30000);
    d.Ok("notice_open");
    // This wait has a far larger limit than the others here, as it spans the whole way from the
    // lost connection to the renewed subscription.
    d.Sync("resubscribed", 90000);
    // The reconnect must not take the notice away by itself: the user has to see that the
    // connection was lost. So the box is looked for again after the subscription is back, and only
    // then answered.
    d.Check("notice_still_open", d.Poll([&] { return BoxWithText(lost) != nullptr; }, 1000),
            "the notice closed before it was answered");
    ui.AnswerBoxByClick("notice", lost, pf::IDOK);
    d.SetStep("reconnected");
    d.Until("the main frame shows \"Connect server OK\" again", [&] {
        QMainWindow* m = ui.Main();
        return m != nullptr && m->windowTitle().contains("Connect server OK");
    });
    d.Ok("reconnected");
    ui.End();
}

// The layout dialogs, as shown.
template <class T>
QWidget* DialogItem(Ui& ui, uint32_t id) {
    // The dialog's class picks the window and the id picks the control. Null while the dialog is
    // not shown, so it can stand in a wait or a click before the dialog has opened.
    T* dlg = ModelWindowShown<T>();
    return dlg != nullptr ? ui.W(dlg->GetDlgItem(id)) : nullptr;
}

// "名前をつけて..." or the plain save of the "ファイル" menu, then the dialog: the typed name,
// "保存" clicked.
void SaveLayoutByDialog(Ui& ui, const std::string& step, const QString& command, const std::string& name) {
    Driver& d = ui.d;
    // The step's name is the prefix of all names used below: "save_trading" gives
    // save_trading_menu, save_trading_dialog, save_trading_name and save_trading_saved. Two calls
    // in one scenario therefore need different prefixes.
    ui.Menu(step + "_menu", {"ファイル", command});
    d.SetStep(step + "_dialog");
    d.Until("the save-layout dialog is shown and active", [&] {
        QWidget* w = ui.W(ModelWindowShown<CSaveLayoutDlg>());
        return w != nullptr && w->isVisible() && w->isEnabled() && QApplication::activeWindow() == w;
    }, 10000);
    d.Ok(step + "_dialog");
    auto edit = [&ui] { return DialogItem<CSaveLayoutDlg>(ui, IDC_SAVE_LAYOUT_NAME); };
    d.SetStep(step + "_name");
    d.Click(edit);
    d.Until("the name edit has the focus after a click", [&] { return QApplication::focusWidget() == edit(); }, 5000);
    // The name is typed without emptying the edit first, so the dialog has to open with an empty
    // name. Any text already there would make the wait below fail, as it compares the whole
    // content.
    d.Type(edit, name);
    d.Until("the name edit holds " + name, [&] {
        CSaveLayoutDlg* dlg = ModelWindowShown<CSaveLayoutDlg>();
        return dlg != nullptr && dlg->GetDlgItemText(IDC_SAVE_LAYOUT_NAME) == name;
    }, 10000);
    d.Ok(step + "_name");
    d.Click([&ui] { return DialogItem<CSaveLayoutDlg>(ui, IDC_SAVE_LAYOUT_SAVE); });
    d.SetStep(step + "_saved");
    // The closed dialog alone would also fit a cancelled one, so the current layout's name must
    // have become the typed name as well.
    d.Until("the dialog closes and " + name + " is the current layout",
            [&] { return ModelWindowShown<CSaveLayoutDlg>() == nullptr && CurrentLayoutName() == name; }, 10000);
    d.Ok(step + "_saved");
}

void LayoutSaveAndOpen(Driver& d) {
    Ui ui(d);
    ui.LogInConnected();
    ui.OpenStockBox("MSFT");
    d.Sync("subscribed symbol=USMSFT");
    SaveLayoutByDialog(ui, "save_trading", "レイアウトを保存", "Trading");

    // Close-all is the box's own menu command: the box is the active window.
    ui.Menu("menu_close_all", {"ウィンドウ", "全ての窓を閉じる"});
    d.SetStep("all_closed");
    // Asked in two ways: the registry must hold no stock box, and no top-level window on screen
    // may show one. The first covers the boxes inside the main frame, which the second does not
    // see.
    d.Until("no stock box is left", [] { return FirstStockBox() == nullptr && ModelWindowShown<CStockBox>() == nullptr; });
    d.Ok("all_closed");
    d.Sync("unsubscribed symbol=USMSFT");

    // Opening the current layout changes nothing: another one is made current first.
    SaveLayoutByDialog(ui, "save_empty", "名前をつけてレイアウトを保存...", "Empty");

    ui.Menu("menu_open_layout", {"ファイル", "レイアウトを開く..."});
    d.SetStep("open_dialog");
    d.Until("the open-layout dialog is shown and active", [&] {
        QWidget* w = ui.W(ModelWindowShown<COpenLayoutDlg>());
        return w != nullptr && w->isVisible() && w->isEnabled() && QApplication::activeWindow() == w;
    }, 10000);
    d.Ok("open_dialog");
    d.SetStep("layout_chosen");
    auto list = [&ui] { return DialogItem<COpenLayoutDlg>(ui, IDC_OPEN_LAYOUT_LIST); };
    QPoint at;
    QPointer<QWidget> viewport;
    // The row is found by its displayed text, as the order of the saved layouts is not fixed here.
    // The click's point and viewport are noted in the same call, so they belong to the list as it
    // stands.
    d.Until("the list shows Trading", [&] {
        auto* v = qobject_cast<QAbstractItemView*>(list());
        if (v == nullptr) return false;
        for (int row = 0; row < v->model()->rowCount(); ++row) {
            const QModelIndex i = v->model()->index(row, 0);
            if (i.data().toString() != "Trading") continue;
            at = v->visualRect(i).center();
            viewport = v->viewport();
            return true;
        }
        return false;
    }, 10000);
    d.Click([&viewport] { return viewport.data(); }, at);
    // The selection is read from the model's list box, not from the widget, since OK acts on what
    // the model holds.
    d.Until("a click selects Trading", [] {
        COpenLayoutDlg* dlg = ModelWindowShown<COpenLayoutDlg>();
        auto* l = dlg != nullptr ? dynamic_cast<pf::ListBox*>(dlg->GetDlgItem(IDC_OPEN_LAYOUT_LIST)) : nullptr;
        return l != nullptr && l->GetCurSel() >= 0 && l->GetText(l->GetCurSel()) == "Trading";
    }, 10000);
    d.Ok("layout_chosen");
    d.Click([&ui] { return DialogItem<COpenLayoutDlg>(ui, pf::IDOK); });
    QString save;
    d.OnUi([&] { save = QString::fromStdString(pf::LoadString(IDS_SAVE_LAYOUT)); });
    // Opening another layout first asks about the current one. "No" leaves "Empty" as it was
    // saved.
    ui.AnswerBoxByClick("save_current_layout", save, pf::IDNO);

    d.SetStep("box_restored");
    // The restored window must be more than visible: initialised, with the key "USMSFT", the typed
    // form "MSFT" in its edit, and "Trading" as the current layout. Any one of these can come
    // later than the window, so they are all waited for together.
    d.Until("the stock box comes back with MSFT", [&] {
        CStockBox* box = FirstStockBox();
        QWidget* w = box != nullptr ? ui.W(box) : nullptr;
        return w != nullptr && w->isVisible() && box->IsInitialised() && std::string(box->GetSymbolKey()) == "USMSFT" &&
               box->m_SymbolEdit.GetWindowText() == "MSFT" && CurrentLayoutName() == "Trading";
    });
    d.Ok("box_restored");
    d.Sync("resubscribed symbol=USMSFT");
    ui.End();
}

// ---- the book windows ----------------------------------------------------------------------

// A book window as the scenarios know it: by its registry kind and its controls' ids, so that
// the script reads what the user sees without the window's own class.
struct BookWindowKind {
    // Matched against the "kind=" word of the scenario's parameter, and reused in step names,
    // messages and the subscription sync.
    const char* name;
    WindowKind kind;
    std::vector<QString> menu;  // empty: opened from its document ("ファイル > 開く")
    bool grid;                  // one five-level grid (ADAP) rather than bid and ask lists
};

// Ids of the controls inside a book window. The symbol edit is expected in each kind; the two
// lists belong to the kinds without a grid, and the grid to the kind that has one.
constexpr uint32_t kBookBidList = 1089, kBookAskList = 1090, kBookGrid = 1754, kBookSymbolEdit = 1043;

// The table is static, so the pointer returned stays valid for the whole run and may be kept in
// BookUi and in the model description. An unknown or empty name gives null.
const BookWindowKind* FindBookKind(const std::string& name) {
    static const BookWindowKind kKinds[] = {
        {"ARCA", WindowKind::ARCA, {"トレードツール", "ブック", "ARCA"}, false},
        {"NYSE", WindowKind::NYSE, {"トレードツール", "NYSE"}, false},
        {"ADAP", WindowKind::ADAP, {"トレードツール", "Nasdaq ADAP"}, true},
        {"INCA", WindowKind::INCA, {}, false},
    };
    for (const BookWindowKind& k : kKinds)
        if (name == k.name) return &k;
    return nullptr;
}

// The same walk as FirstStockBox, over the first hundred slots of any kind and without a cast to a
// special class. The lock is gone on return, so the result is for immediate use on the Qt thread.
CFormViewUpdateWnd* FirstWindowOf(WindowKind kind) {
    CWindowRegistry& reg = GetWindowRegistry(kind);
    pf::CsGuard g(reg.Lock());
    for (int i = 0; i < 100; ++i)
        if (CFormViewUpdateWnd* w = reg.WindowAtLocked(i)) return w;
    return nullptr;
}

// Null when the window is missing, has no such control, or the control is not a list; ShownRows
// takes that null as zero rows.
pf::ListCtrl* ListOf(pf::Wnd* wnd, uint32_t id) { return wnd != nullptr ? dynamic_cast<pf::ListCtrl*>(wnd->GetDlgItem(id)) : nullptr; }

// Rows of `rows` (all when negative) whose column shows a text.
int ShownRows(pf::ListCtrl* list, int column, int rows = -1) {
    // A limit beyond the end is cut to the rows there are: asked for 5 rows of a list of 3, it
    // looks at 3. A missing list counts as empty, so callers can treat "not there yet" and
    // "nothing shown yet" alike.
    if (list == nullptr) return 0;
    const int n = rows < 0 ? list->GetItemCount() : std::min(rows, list->GetItemCount());
    int shown = 0;
    for (int i = 0; i < n; ++i)
        if (!list->GetItemText(i, column).empty()) ++shown;
    return shown;
}

// Bid and ask rows with a price, as on screen.
std::pair<int, int> BookRows(const BookWindowKind& k) {
    // The pair is bids, then asks. In the grid both sides share the five rows, bids in column 2
    // and asks in column 4; the separate lists have theirs in column 1 and are counted whole.
    CFormViewUpdateWnd* w = FirstWindowOf(k.kind);
    if (k.grid) {
        pf::ListCtrl* grid = ListOf(w, kBookGrid);
        return {ShownRows(grid, 2, 5), ShownRows(grid, 4, 5)};
    }
    return {ShownRows(ListOf(w, kBookBidList), 1), ShownRows(ListOf(w, kBookAskList), 1)};
}

// Reads one value out of words such as "kind=ARCA menu=1". For "menu" the match is at 10, so the
// value starts at 10 + 4 + 1 = 15 and is "1"; for "kind" the blank at 9 ends it, giving "ARCA". A
// value cannot hold a blank, a document's path included, and a missing key gives an empty text.
std::string BookArg(const std::string& key) {
    const std::string a = Arg();
    const auto at = a.find(key + "=");
    if (at == std::string::npos) return "";
    const auto end = a.find(' ', at);
    return a.substr(at + key.size() + 1, end == std::string::npos ? std::string::npos : end - at - key.size() - 1);
}

// Holds references only, so the Ui and the kind must outlive it. The window is looked up at each
// call and not stored, as it opens and closes during the script.
struct BookUi {
    Ui& ui;
    const BookWindowKind& k;
    Driver& d() { return ui.d; }
    CFormViewUpdateWnd* Window() { return FirstWindowOf(k.kind); }
    QWidget* Widget() { return ui.W(Window()); }
    QWidget* Item(uint32_t id) {
        CFormViewUpdateWnd* w = Window();
        return w != nullptr ? ui.W(w->GetDlgItem(id)) : nullptr;
    }

    void Open() {
        if (!k.menu.empty()) {
            ui.Menu(std::string("menu_") + k.name, k.menu);
        } else {
            // The window kind without a menu item opens from its document.
            const std::string path = BookArg("document");
            ui.Menu("menu_file_open", {"ファイル", "開く"});
            d().SetStep("file_dialog");
            // The dialog is recognised by its Qt class, so it has to be Qt's own file dialog; no
            // other modal window satisfies the wait.
            d().Until("the open-file dialog is shown and active", [] {
                auto* f = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                return f != nullptr && f->isVisible() && QApplication::activeWindow() == f;
            }, 10000);
            d().Ok("file_dialog");
            // Keys go to whatever modal window is active, so the path lands in the dialog's name
            // field only while that has the focus. The wait above for the active dialog comes
            // first for that reason.
            auto dlg = [] { return QApplication::activeModalWidget(); };
            d().Type(dlg, path);
            d().Key(dlg, Qt::Key_Return);
            d().Until("Enter takes the typed file and closes the dialog",
                      [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) == nullptr; }, 10000);
            d().Ok("file_chosen");
        }
        d().SetStep("book_open");
        d().Until(std::string("a ") + k.name + " window is shown", [&] {
            QWidget* w = Widget();
            // The main list differs by kind, so the grid or the bid list is asked for. Later steps
            // use these items without waiting for them again.
            return w != nullptr && w->isVisible() && Item(kBookSymbolEdit) != nullptr && Item(k.grid ? kBookGrid : kBookBidList) != nullptr;
        });
        d().Ok("book_open");
    }

    // Works like Ui::Retype, but finds the edit by its id, as the book windows are known here only
    // by their base class. It returns right after Enter: that the symbol was taken shows in the
    // caller's subscription sync and in WaitFilled.
    void EnterSymbol(const std::string& symbol) {
        d().SetStep("book_symbol_typed");
        auto edit = [this] { return Item(kBookSymbolEdit); };
        d().Click(edit);
        d().Until("the symbol entry has the focus after a click", [&] { return QApplication::focusWidget() == edit(); }, 5000);
        size_t old = 0;
        d().OnUi([&] { old = Window()->GetDlgItem(kBookSymbolEdit)->GetWindowText().size(); });
        d().Key(edit, Qt::Key_End);
        for (size_t i = 0; i < old; ++i) d().Key(edit, Qt::Key_Backspace);
        d().Type(edit, symbol);
        d().Until("the symbol entry holds " + symbol,
                  [&] { return Window() != nullptr && Window()->GetDlgItem(kBookSymbolEdit)->GetWindowText() == symbol; }, 10000);
        d().Ok("book_symbol_typed");
        d().Key(edit, Qt::Key_Return);
    }

    // Rows of the list on screen (the table the presenter shows) with a text in `column`.
    int RowsOnScreen(uint32_t id, int column, int rows) {
        // Counts in the Qt item model behind the table, whereas ShownRows counts in the program's
        // list. Comparing the two sides is the point, so neither may be replaced by the other.
        auto* v = qobject_cast<QAbstractItemView*>(Item(id));
        if (v == nullptr) return 0;
        const int n = rows < 0 ? v->model()->rowCount() : std::min(rows, v->model()->rowCount());
        int shown = 0;
        for (int i = 0; i < n; ++i)
            if (!v->model()->index(i, column).data().toString().isEmpty()) ++shown;
        return shown;
    }

    // Both sides show live rows, in the model and on screen, with drawing on (a snapshot's rows
    // are drawn once at its end).
    void WaitFilled(const std::string& step) {
        d().SetStep(step);
        d().Until("bids and asks are shown", [&] {
            CFormViewUpdateWnd* w = Window();
            // With drawing switched off the model may already hold rows that the screen does not
            // show yet, so such a moment does not count as filled.
            if (w == nullptr || !w->IsRedrawEnabled()) return false;
            const auto [bids, asks] = BookRows(k);
            if (bids == 0 || asks == 0) return false;
            if (k.grid) return RowsOnScreen(kBookGrid, 2, 5) > 0 && RowsOnScreen(kBookGrid, 4, 5) > 0;
            // The lists are used without a null test because BookRows has just counted rows in
            // both, and a missing list would have counted as zero.
            pf::ListCtrl* bidList = ListOf(w, kBookBidList);
            pf::ListCtrl* askList = ListOf(w, kBookAskList);
            return bidList->IsRedrawEnabled() && askList->IsRedrawEnabled() && RowsOnScreen(kBookBidList, 1, -1) > 0 &&
                   RowsOnScreen(kBookAskList, 1, -1) > 0;
        }, 30000);
        // The picture of this step shows what the tables hold now.
        d().OnUi([&] {
            for (uint32_t id : {kBookBidList, kBookAskList, kBookGrid})
                if (auto* v = qobject_cast<QAbstractItemView*>(Item(id))) v->viewport()->repaint();
        });
        d().Ok(step);
    }

    // The context menu of a right click on the first bid row.
    void OpenContextMenu(const std::string& step) {
        d().SetStep(step);
        auto list = [this] { return Item(k.grid ? kBookGrid : kBookBidList); };
        QPoint at;
        QPointer<QWidget> viewport;
        d().Until("the first row is on screen", [&] {
            // The point is the centre of row 0 in column 1. It is taken together with the
            // viewport, and only once the table has a row, since an absent row has no rectangle to
            // click.
            auto* v = qobject_cast<QAbstractItemView*>(list());
            if (v == nullptr || v->model()->rowCount() == 0) return false;
            at = v->visualRect(v->model()->index(0, 1)).center();
            viewport = v->viewport();
            return viewport != nullptr;
        }, 10000);
        d().Click([&viewport] { return viewport.data(); }, at, Qt::RightButton);
        // Any pop-up would not do: the menu must contain "フォント", which marks it as the book's
        // context menu.
        d().Until("a right click opens the context menu", [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu != nullptr && ActionNamed(menu->actions(), "フォント") != nullptr;
        }, 10000);
        d().Ok(step);
    }

    // Meant for a pop-up that is already open, unlike Ui::Menu, which starts from the menu bar.
    // The item's centre is in the menu's own coordinates, which fit because the click goes to the
    // active pop-up.
    void ClickMenuItem(const std::string& step, const QString& item) {
        d().SetStep(step);
        QPoint at;
        bool found = false;
        d().OnUi([&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* a = menu != nullptr ? ActionNamed(menu->actions(), item) : nullptr;
            if (a == nullptr) return;
            found = true;
            at = menu->actionGeometry(a).center();
        });
        if (!found) d().Fail(step, "\"" + item.toStdString() + "\" is missing in the context menu");
        d().Click([] { return QApplication::activePopupWidget(); }, at);
        d().Until("the menu closes after the choice", [] { return QApplication::activePopupWidget() == nullptr; }, 10000);
        d().Ok(step);
    }

    // Null unless the active modal window is a font dialog, so the same call serves to wait for
    // its opening and for its closing.
    QFontDialog* FontDialog() { return qobject_cast<QFontDialog*>(QApplication::activeModalWidget()); }

    void WaitFontDialog(const std::string& step) {
        d().SetStep(step);
        d().Until("the font dialog is shown and active", [&] {
            QFontDialog* f = FontDialog();
            return f != nullptr && f->isVisible() && f->isEnabled() && QApplication::activeWindow() == f;
        }, 10000);
        d().Ok(step);
    }
};

// Declared ahead because BookWindow calls it and its definition comes after.
void ContextMenuCommands(Driver& d, BookUi& book);

// A book from the menu (or its document), MSFT typed, both sides live, with its context menu's
// commands when asked ("menu=1"); closed by its close button, it leaves no subscription.
void BookWindow(Driver& d) {
    Ui ui(d);
    const BookWindowKind* kind = FindBookKind(BookArg("kind"));
    if (kind == nullptr) d.Fail("start", "no book kind in \"" + Arg() + "\"");
    BookUi book{ui, *kind};
    // Captures only the pointer into the static table of kinds, so the description can still be
    // asked for after this function has returned.
    d.describeModel = [kind] {
        CFormViewUpdateWnd* w = FirstWindowOf(kind->kind);
        if (w == nullptr) return std::string("no ") + kind->name + " window";
        const auto [bids, asks] = BookRows(*kind);
        return std::string(kind->name) + " symbol entry=\"" + w->GetDlgItem(kBookSymbolEdit)->GetWindowText() + "\" bids=" +
               std::to_string(bids) + " asks=" + std::to_string(asks);
    };
    ui.LogInConnected();
    book.Open();
    // A window opened from its document already carries its symbol. The sync that follows expects
    // MSFT in both cases, so the document must be one for MSFT.
    if (!kind->menu.empty()) book.EnterSymbol("MSFT");
    d.Sync(std::string("subscribed symbol=USMSFT kind=") + kind->name);
    book.WaitFilled("book_filled");
    CheckTextsWhole(d, "book_texts_whole", [&] { return ui.W(book.Window()); });
    if (BookArg("menu") == "1") ContextMenuCommands(d, book);

    // Closed by a click on the close button of its window's title bar.
    d.SetStep("close_button");
    QPoint at;
    QPointer<QWidget> sub;
    // The view lies inside a QMdiSubWindow, possibly some levels up, so the parents are climbed
    // until one is found.
    d.Until("the book's window shows its title bar", [&] {
        auto* s = qobject_cast<QMdiSubWindow*>(book.Widget() != nullptr ? book.Widget()->parentWidget() : nullptr);
        for (QWidget* w = book.Widget(); s == nullptr && w != nullptr; w = w->parentWidget()) s = qobject_cast<QMdiSubWindow*>(w);
        if (s == nullptr || !s->isVisible()) return false;
        // The title bar's buttons are painted by the style and are no widgets that could be
        // clicked. The option is filled as the sub-window's own state gives it, and the style is
        // asked where it puts the close button; the point is therefore in the sub-window's
        // coordinates.
        QStyleOptionTitleBar opt;
        opt.initFrom(s);
        opt.text = s->windowTitle();
        opt.titleBarFlags = s->windowFlags();
        opt.titleBarState = static_cast<int>(s->windowState());
        opt.subControls = QStyle::SC_TitleBarCloseButton;
        opt.rect = QRect(0, 0, s->width(), s->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, s));
        const QRect r = s->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, s);
        if (!r.isValid()) return false;
        at = r.center();
        sub = s;
        return true;
    }, 10000);
    d.Ok("close_button");
    d.Click([&sub] { return sub.data(); }, at);
    d.SetStep("book_closed");
    // The registry is asked, not the screen: the model window itself has to be gone and not merely
    // hidden.
    d.Until(std::string("no ") + kind->name + " window is left", [&] { return FirstWindowOf(kind->kind) == nullptr; });
    d.Ok("book_closed");
    d.Sync("unsubscribed symbol=USMSFT");
    ui.End();
}

// The context menu, with "常に上部に" greyed in the main frame's child windows, chooses "フォント" by
// the keys (the dialog left with Esc) and by a click (the dialog's OK clicked).
void ContextMenuCommands(Driver& d, BookUi& book) {
    book.OpenContextMenu("context_menu");
    d.SetStep("on_top_greyed");
    bool greyed = false;
    // A missing item leaves the flag false, so the check fails both for an absent command and for
    // an enabled one.
    d.OnUi([&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* a = menu != nullptr ? ActionNamed(menu->actions(), "常に上部に") : nullptr;
        greyed = a != nullptr && !a->isEnabled();
    });
    d.Check("on_top_greyed", greyed, "\"常に上部に\" is missing or enabled while the windows are the main frame's children");
    bool fontEnabled = false;
    d.OnUi([&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* a = menu != nullptr ? ActionNamed(menu->actions(), "フォント") : nullptr;
        fontEnabled = a != nullptr && a->isEnabled();
    });
    d.Check("font_enabled", fontEnabled, "\"フォント\" is missing or greyed in the context menu");
    // "フォント" by the keys: the first item, Enter.
    auto popup = [] { return QApplication::activePopupWidget(); };
    // Nothing is selected in a menu opened by a right click, so one Down should reach its first
    // item. Enter follows only after the active item is seen to be "フォント"; otherwise it would run
    // some other command.
    d.Key(popup, Qt::Key_Down);
    d.SetStep("font_keyed");
    d.Until("Down reaches \"フォント\"", [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->activeAction() != nullptr && Readable(menu->activeAction()->text()) == "フォント";
    }, 10000);
    d.Key(popup, Qt::Key_Return);
    d.Ok("font_keyed");
    book.WaitFontDialog("font_dialog");
    // The dialog is left with Esc here and with OK in the second round, so both ways out are
    // tried. After each one the dialog must be gone before the script goes on.
    d.Key([&book] { return static_cast<QWidget*>(book.FontDialog()); }, Qt::Key_Escape);
    d.SetStep("font_escaped");
    d.Until("Esc closes the font dialog", [&] { return book.FontDialog() == nullptr; }, 10000);
    d.Ok("font_escaped");
    // "フォント" by a click, and the dialog's OK clicked.
    book.OpenContextMenu("context_menu_again");
    book.ClickMenuItem("font_clicked", "フォント");
    book.WaitFontDialog("font_dialog_again");
    d.Click([&book] {
        // The button is found through the dialog's button box and its standard role, so the script
        // does not depend on the label's language.
        QFontDialog* f = book.FontDialog();
        auto* buttons = f != nullptr ? f->findChild<QDialogButtonBox*>() : nullptr;
        return buttons != nullptr ? static_cast<QWidget*>(buttons->button(QDialogButtonBox::Ok)) : nullptr;
    });
    d.SetStep("font_taken");
    d.Until("OK closes the font dialog", [&] { return book.FontDialog() == nullptr; }, 10000);
    d.Ok("font_taken");
    // Taking a font must not stop the book: both sides have to show rows again, in the model and
    // on screen.
    book.WaitFilled("book_still_live");
}


// ---- the market view ----------------------------------------------------------------------

constexpr uint32_t kMarketGrid = 2175, kGridEntry = 182;

CMarketView* FirstMarketView() { return dynamic_cast<CMarketView*>(FirstWindowOf(WindowKind::MarketView)); }

// The grid item of a row; -1 when the key has no row.
int MarketRowItem(const std::string& key) {
    // The document's map gives the row of a key, read under its lock. A missing window, a missing
    // document and an unknown key all give -1. A sort moves rows, so the number is good only
    // within the same call on the Qt thread.
    CMarketView* v = FirstMarketView();
    CMarketViewDoc* doc = v != nullptr ? v->GetMarketViewDoc() : nullptr;
    if (doc == nullptr) return -1;
    pf::CsGuard g(doc->MapLock());
    const CMarketViewRow* row = doc->GetSymbolMap().Lookup(key);
    return row != nullptr ? row->m_nListRow : -1;
}

// The number of keys in the map. As the filled rows stand at the top of the grid, it is also the
// index of the first empty row, which OpenEntry relies on.
size_t MarketRowCount() {
    CMarketView* v = FirstMarketView();
    CMarketViewDoc* doc = v != nullptr ? v->GetMarketViewDoc() : nullptr;
    if (doc == nullptr) return 0;
    pf::CsGuard g(doc->MapLock());
    return doc->GetSymbolMap().GetCount();
}

struct MarketUi {
    Ui& ui;
    Driver& d() { return ui.d; }
    QWidget* Widget() { return ui.W(FirstMarketView()); }
    QAbstractItemView* Table() {
        CMarketView* v = FirstMarketView();
        return v != nullptr ? qobject_cast<QAbstractItemView*>(ui.W(v->GetDlgItem(kMarketGrid))) : nullptr;
    }
    // The grid's in-place entry in the model while it is open; its widget, when the presenter
    // shows one.
    pf::Wnd* EntryWnd() {
        // A hidden entry counts as none: the grid can keep the window after it closes, and
        // CloseEntry waits for null.
        CMarketView* v = FirstMarketView();
        pf::Wnd* e = v != nullptr ? v->Grid().GetDlgItem(kGridEntry) : nullptr;
        return e != nullptr && e->IsWindowVisible() ? e : nullptr;
    }
    QWidget* EntryWidget() {
        pf::Wnd* e = EntryWnd();
        return e != nullptr ? ui.W(e) : nullptr;
    }
    // Open, with the keyboard's focus (keys reach the model's focus window).
    bool EntryTakesKeys() { return EntryWnd() != nullptr && pf::GetFocus() == EntryWnd(); }
    // And on screen with the caret, as a person sees it before typing: the screen follows the
    // model a moment later, and keys typed before that may reach the widget that had the focus.
    bool EntryShownWithKeys() {
        // The focus may be in a child of the entry's widget, so an ancestor of the focused widget
        // is accepted as well as the widget itself.
        QWidget* e = EntryWidget();
        QWidget* f = QApplication::focusWidget();
        return EntryTakesKeys() && e != nullptr && e->isVisible() && f != nullptr && (f == e || e->isAncestorOf(f));
    }
    // Translates a data column, such as kMvLast, to the place it has in the grid now. Scripts must
    // go through this before they index the table; -1 means there is no market view.
    int Column(int column) {
        CMarketView* v = FirstMarketView();
        return v != nullptr ? v->ColumnPosition(column) : -1;
    }
    // The text the table on screen shows in a cell.
    QString OnScreen(int item, int column) {
        // A row or column of -1 gives an empty text, so the results of MarketRowItem and Column
        // can be passed on untested and simply read as "nothing shown".
        QAbstractItemView* t = Table();
        return t != nullptr && item >= 0 && column >= 0 ? t->model()->index(item, column).data().toString() : QString();
    }
    // Rows shown live: Last and Volume on screen for every key.
    bool Live(const std::vector<std::string>& keys) {
        // Each key is looked up afresh, so rows moved by a sort are still found. One key without a
        // row, or with an empty Last or Volume cell, makes the whole answer false.
        for (const std::string& k : keys) {
            const int item = MarketRowItem(k);
            if (item < 0 || OnScreen(item, Column(kMvLast)).isEmpty() || OnScreen(item, Column(kMvVolume)).isEmpty()) return false;
        }
        return true;
    }
    // The Last column of the filled rows, top to bottom, as numbers.
    std::vector<double> LastColumn() {
        // A cell with no number at its start reads as 0, so a row that shows nothing yet takes
        // part in the order as a zero.
        std::vector<double> out;
        const size_t n = MarketRowCount();
        // As the grid's numeric sort reads a cell: the number at its start ("118 16" is 118).
        for (size_t i = 0; i < n; ++i)
            out.push_back(std::strtod(OnScreen(static_cast<int>(i), Column(kMvLast)).toStdString().c_str(), nullptr));
        return out;
    }

    // A double click on the first empty row's Symbol cell opens the entry.
    void OpenEntry(const std::string& step) {
        d().SetStep(step);
        QPoint at;
        QPointer<QWidget> viewport;
        // The row after the last filled one must exist in the table, and the cell's centre must
        // lie within the viewport; a cell scrolled out of view has a rectangle too, but cannot be
        // clicked.
        d().Until("the first empty row is on screen", [&] {
            QAbstractItemView* t = Table();
            const int row = static_cast<int>(MarketRowCount());
            if (t == nullptr || t->model()->rowCount() <= row || Column(kMvSymbol) < 0) return false;
            at = t->visualRect(t->model()->index(row, Column(kMvSymbol))).center();
            viewport = t->viewport();
            return viewport != nullptr && t->viewport()->rect().contains(at);
        }, 10000);
        d().DoubleClick([&viewport] { return viewport.data(); }, at);
        // The model's side is waited for first and the screen's side is checked on its own
        // afterwards. A failure thus tells an entry that never opened from one that opened without
        // being seen.
        d().Until("a double click opens the symbol entry with the focus", [&] { return EntryTakesKeys(); }, 10000);
        const bool shown = d().Poll([&] { return EntryShownWithKeys(); }, 10000);
        d().Check(step + "_on_screen", shown,
                  "the open symbol entry has no widget on screen with the caret: a person cannot see or type into it");
        d().Ok(step);
    }

    // Types a symbol into the open entry and presses Enter; the next entry opens by itself.
    void TypeRow(const std::string& typed, const std::string& key) {
        const std::string step = "typed_" + key;
        d().SetStep(step);
        // The keys are sent to the table and not to the entry's widget; the model passes them to
        // the window that has its focus, which is the open entry.
        auto grid = [this] { return static_cast<QWidget*>(Table()); };
        d().Type(grid, typed);
        d().Until("the entry holds " + typed, [&] { return EntryWnd() != nullptr && EntryWnd()->GetWindowText() == typed; }, 10000);
        d().Key(grid, Qt::Key_Return);
        d().Until("Enter makes a row of " + key, [&] { return MarketRowItem(key) >= 0; }, 10000);
        // This wait lets the next TypeRow begin at once. After the last symbol it leaves one empty
        // entry open, which CloseEntry has to take away.
        d().Until("the next entry opens on screen with the caret", [&] { return EntryShownWithKeys(); }, 10000);
        d().Ok(step);
    }

    // Esc must close the entry without making a row, so it comes after the last TypeRow.
    void CloseEntry() {
        d().SetStep("entry_escaped");
        d().Key([this] { return static_cast<QWidget*>(Table()); }, Qt::Key_Escape);
        d().Until("Esc closes the entry", [&] { return EntryWnd() == nullptr; }, 10000);
        d().Ok("entry_escaped");
    }

    // Finds the dialog only while it is visible. Cancelling hides it, and this null is what the
    // script takes as closed.
    CAddSymbolDlg* AddDialog() { return ModelWindowShown<CAddSymbolDlg>(); }
    QWidget* AddItem(uint32_t id) {
        CAddSymbolDlg* dlg = AddDialog();
        return dlg != nullptr ? ui.W(dlg->GetDlgItem(id)) : nullptr;
    }
    // Clicks the dialog's symbol edit and replaces its text.
    void RetypeSymbol(const std::string& text) {
        // The old text has to go first because the dialog stays open from one symbol to the next
        // and its edit may still hold something.
        auto edit = [this] { return AddItem(IDC_AS_SYMBOL); };
        d().Click(edit);
        d().Until("the symbol edit has the focus after a click", [&] { return QApplication::focusWidget() == edit(); }, 5000);
        size_t old = 0;
        d().OnUi([&] { old = AddDialog()->GetDlgItemText(IDC_AS_SYMBOL).size(); });
        d().Key(edit, Qt::Key_End);
        for (size_t i = 0; i < old; ++i) d().Key(edit, Qt::Key_Backspace);
        d().Type(edit, text);
        d().Until("the symbol edit holds " + text, [&] { return AddDialog() != nullptr && AddDialog()->GetDlgItemText(IDC_AS_SYMBOL) == text; },
                  10000);
    }

    // A click on the header of a data column.
    void ClickHeader(const std::string& step, int column) {
        d().SetStep(step);
        QPoint at;
        QPointer<QWidget> header;
        d().Until("the column's header is on screen", [&] {
            auto* t = qobject_cast<QTableView*>(Table());
            if (t == nullptr || Column(column) < 0) return false;
            QHeaderView* h = t->horizontalHeader();
            // The middle of the column's header: a section that begins at 200 and is 60 wide is
            // clicked at 230. The position already allows for scrolling. A section of width 0 is
            // hidden and has nothing to click, so the wait goes on.
            at = QPoint(h->sectionViewportPosition(Column(column)) + h->sectionSize(Column(column)) / 2, h->height() / 2);
            header = h->viewport();
            return header != nullptr && h->sectionSize(Column(column)) > 0;
        }, 10000);
        d().Click([&header] { return header.data(); }, at);
        d().Ok(step + "_clicked");
    }

    // After a click on Last's header: waits until the grid took the sort in that direction,
    // then until the screen shows rows in that order. Quotes keep moving the Last values after
    // the sort, so the order is held to values far apart only: a dollar and more between two
    // rows is far more than the walk moves them meanwhile, and the sub-dollar stocks (always
    // below one) end up at the top (ascending) or the bottom.
    void WaitSorted(const std::string& step, bool ascending) {
        d().SetStep(step);
        d().Until(std::string("the grid sorts by Last ") + (ascending ? "ascending" : "descending"), [&] {
            CMarketView* v = FirstMarketView();
            // The two flags have opposite senses, so the direction is right when they differ: for
            // an ascending sort, "descending" must be false.
            return v != nullptr && v->Grid().GetLastSortColumn() == Column(kMvLast) && v->Grid().IsLastSortDescending() != ascending;
        }, 10000);
        d().Until(std::string("the Last column reads ") + (ascending ? "ascending" : "descending"), [&] {
            const auto v = LastColumn();
            const int n = static_cast<int>(v.size());
            if (n < 4) return false;
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j) {
                    // For each pair with i above j, only a step of more than 1.0 against the
                    // wanted direction counts as disorder. Ascending, 40.00 above 38.50 gives up =
                    // -1.50 and fails, while 40.00 above 39.40 gives -0.60 and passes.
                    const double up = v[static_cast<size_t>(j)] - v[static_cast<size_t>(i)];
                    if ((ascending ? -up : up) > 1.0) return false;
                }
            // The two sub-dollar stocks must fill the two rows at one end, in either order: rows 0
            // and 1 when ascending, rows 10 and 11 of twelve when descending. This catches a sort
            // that the tolerance above would let through.
            const int end = ascending ? 0 : n - 2;
            for (const char* key : {"USPENY", "USDIME"}) {
                const int item = MarketRowItem(key);
                if (item < end || item > end + 1) return false;
            }
            return true;
        }, 10000);
        d().Ok(step);
    }
};

// From "トレードツール > マーケットビュー". With "entry=1": MSFT and IBM typed into the grid's
// first empty row after a double click (the entry must be on screen and take the keys).
// Otherwise: "シンボル追加" answered by the keys (msft, ibm and more typed, Enter) and by clicks
// (a 32nds future, "追加" clicked), a too-long symbol refused with a box answered by Enter, a
// dozen rows (stocks, sub-dollar stocks, an option and two fraction-priced futures); a click on
// "Last" sorts ascending and a second one descending; the step "market_view_live" is the
// picture of scripts/screenshot_market_view.sh.
void MarketViewWindow(Driver& d) {
    Ui ui(d);
    MarketUi mv{ui};
    // Captures ui and mv by reference, so it may be called only while this function is running. It
    // reports the Last column both from the screen and from the grid, which shows in a failure
    // whether the model or its picture lagged behind.
    d.describeModel = [&ui, &mv] {
        CMarketView* v = FirstMarketView();
        if (v == nullptr) return std::string("no market view");
        std::string last, cells;
        for (double x : mv.LastColumn()) last += " " + std::to_string(x);
        for (int i = 0; i < static_cast<int>(MarketRowCount()); ++i) cells += " " + v->Grid().GetItemText(i, mv.Column(kMvLast));
        pf::Wnd* e = v->Grid().GetDlgItem(kGridEntry);
        QWidget* ew = e != nullptr ? ui.W(e) : nullptr;
        pf::Wnd* focus = pf::GetFocus();
        return "market view rows=" + std::to_string(MarketRowCount()) + " applied=" + std::to_string(v->Applied()) +
               " entry=" + (e == nullptr ? std::string("none") : std::string(e->IsWindowVisible() ? "shown" : "hidden")) +
               (e != nullptr ? " entry text=\"" + e->GetWindowText() + "\"" : std::string()) +
               " entry widget=" + (ew == nullptr ? std::string("none") : std::string(ew->isVisible() ? "visible" : "not visible")) +
               " model focus=" + (focus == nullptr ? std::string("none") : std::to_string(focus->GetDlgCtrlID())) +
               " sorted by column " + std::to_string(v->Grid().GetLastSortColumn()) +
               (v->Grid().IsLastSortDescending() ? " descending" : " ascending") + ", Last on screen:" + last + ", in the grid:" + cells +
               (v->Grid().IsDirty() ? " (grid dirty)" : " (grid not dirty)") + " grid changes=" + std::to_string(v->Grid().GetChangeCount());
    };
    ui.LogInConnected();
    ui.Menu("menu_market_view", {"トレードツール", "マーケットビュー"});
    d.SetStep("market_view_open");
    d.Until("a market view is shown with its grid", [&] {
        CMarketView* v = FirstMarketView();
        QWidget* w = mv.Widget();
        return v != nullptr && v->IsInitialised() && w != nullptr && w->isVisible() && mv.Table() != nullptr;
    });
    d.Ok("market_view_open");

    // The two variants share only the log-in and the opening of the window. This one ends here, so
    // the dialog, the sorting and the maximise button below are not part of it.
    if (BookArg("entry") == "1") {
        mv.OpenEntry("entry_open");
        mv.TypeRow("MSFT", "USMSFT");
        mv.TypeRow("IBM", "USIBM");
        mv.CloseEntry();
        d.Sync("subscribed symbols=USMSFT,USIBM");
        d.SetStep("rows_live");
        d.Until("MSFT and IBM show their quotes", [&] { return mv.Live({"USMSFT", "USIBM"}); });
        d.Ok("rows_live");
        ui.End();
        return;
    }

    // "シンボル追加" from the window's menu.
    ui.Menu("menu_add_symbol", {"マーケットビュー", "シンボル追加"});
    d.SetStep("add_dialog");
    d.Until("the add-symbol dialog is shown", [&] {
        QWidget* w = ui.W(mv.AddDialog());
        return w != nullptr && w->isVisible() && mv.AddItem(IDC_AS_SYMBOL) != nullptr;
    }, 10000);
    d.Ok("add_dialog");
    // By the keys: typed in lower case, Enter; the dialog stays for the next one.
    auto addByKeys = [&](const std::string& typed, const std::string& key) {
        mv.RetypeSymbol(typed);
        d.Key([&] { return mv.AddItem(IDC_AS_SYMBOL); }, Qt::Key_Return);
        d.SetStep("added_" + key);
        // The row must appear and the dialog must still be open, since the next symbol is typed
        // into the same dialog.
        d.Until("Enter adds " + key + " and the dialog stays", [&] { return MarketRowItem(key) >= 0 && mv.AddDialog() != nullptr; },
                10000);
        d.Ok("added_" + key);
    };
    addByKeys("msft", "USMSFT");
    addByKeys("ibm", "USIBM");
    d.Sync("subscribed symbols=USMSFT,USIBM");
    d.SetStep("rows_live");
    d.Until("MSFT and IBM show their quotes", [&] { return mv.Live({"USMSFT", "USIBM"}); });
    d.Ok("rows_live");
    // By clicks: a future, "追加" clicked.
    mv.RetypeSymbol("\\ZBZ6");
    d.Click([&] { return mv.AddItem(IDC_AS_ADD); });
    d.SetStep("added_by_click");
    d.Until("a click on 追加 adds the future USZBZ6", [&] { return MarketRowItem("USZBZ6") >= 0; }, 10000);
    d.Ok("added_by_click");
    // The edit takes sixteen characters: a seventeenth typed is not taken.
    d.SetStep("sixteen_characters");
    {
        auto edit = [&] { return mv.AddItem(IDC_AS_SYMBOL); };
        d.Click(edit);
        size_t old = 0;
        d.OnUi([&] { old = mv.AddDialog()->GetDlgItemText(IDC_AS_SYMBOL).size(); });
        d.Key(edit, Qt::Key_End);
        for (size_t i = 0; i < old; ++i) d.Key(edit, Qt::Key_Backspace);
        d.Type(edit, "ABCDEFGHIJKLMNOPQ");
        // Seventeen letters, A to Q, are typed and the text must end with P. It is never added:
        // the next RetypeSymbol removes it.
        d.Until("the symbol edit holds the first sixteen characters",
                [&] { return mv.AddDialog() != nullptr && mv.AddDialog()->GetDlgItemText(IDC_AS_SYMBOL) == "ABCDEFGHIJKLMNOP"; }, 10000);
    }
    d.Ok("sixteen_characters");
    // A dozen rows.
    const std::pair<const char*, const char*> more[] = {{"aapl", "USAAPL"}, {"orcl", "USORCL"}, {"intc", "USINTC"},
                                                        {"csco", "USCSCO"}, {"peny", "USPENY"}, {"dime", "USDIME"},
                                                        {".msq", "USMSQ"},  {"\\znh7", "USZNH7"}, {"qqq", "USQQQ"}};
    for (const auto& [typed, key] : more) addByKeys(typed, key);
    // MSFT, IBM and the future clicked in make three, and the nine pairs above make twelve. The
    // sixteen-letter text must not have become a row.
    d.Check("dozen", MarketRowCount() == 12, "the dialog made " + std::to_string(MarketRowCount()) + " rows, not 12");
    d.Click([&] { return mv.AddItem(IDC_AS_CANCEL); });
    d.SetStep("add_dialog_closed");
    d.Until("キャンセル hides the dialog", [&] { return mv.AddDialog() == nullptr; }, 10000);
    d.Ok("add_dialog_closed");
    d.Sync("dozen futures=USZBZ6,USZNH7 option=USMSQ");
    std::vector<std::string> keys = {"USMSFT", "USIBM", "USZBZ6"};
    // Joined with the three keys from before, so that the waits below cover each of the twelve
    // rows by key, wherever a sort has put it.
    for (const auto& m : more) keys.push_back(m.second);
    d.SetStep("dozen_live");
    d.Until("a dozen rows show their quotes", [&] { return MarketRowCount() == 12 && mv.Live(keys); }, 30000);
    d.Ok("dozen_live");

    // A header click sorts by the column, a second one the other way.
    mv.ClickHeader("sort_last", kMvLast);
    mv.WaitSorted("sorted_ascending", true);
    // The same header again: the first click must have sorted ascending before this one can turn
    // the order round, hence the wait between the two.
    mv.ClickHeader("sort_last_again", kMvLast);
    mv.WaitSorted("sorted_descending", false);

    d.SetStep("market_view_live");
    d.Until("the dozen rows tick on screen", [&] { return mv.Live(keys); }, 30000);
    d.OnUi([&] {
        if (QAbstractItemView* t = mv.Table()) t->viewport()->repaint();
    });
    d.Ok("market_view_live");
    CheckTextsWhole(d, "market_view_texts_whole", [&] { return static_cast<QWidget*>(mv.Table()); });

    // The title bar's maximise button: the grid fills the maximised window's client area.
    d.SetStep("maximise_button");
    QPoint at;
    QPointer<QMdiSubWindow> sub;
    d.Until("the market view's window shows its maximise button", [&] {
        QMdiSubWindow* s = nullptr;
        // The frame is reached by climbing the parents, and its button is located through the
        // style, as for the close button of a book window.
        for (QWidget* w = mv.Widget(); s == nullptr && w != nullptr; w = w->parentWidget()) s = qobject_cast<QMdiSubWindow*>(w);
        if (s == nullptr || !s->isVisible()) return false;
        QStyleOptionTitleBar opt;
        opt.initFrom(s);
        opt.text = s->windowTitle();
        opt.titleBarFlags = s->windowFlags();
        opt.titleBarState = static_cast<int>(s->windowState());
        opt.subControls = QStyle::SC_TitleBarMaxButton;
        opt.rect = QRect(0, 0, s->width(), s->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, s));
        const QRect r = s->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarMaxButton, s);
        if (!r.isValid()) return false;
        at = r.center();
        sub = s;
        return true;
    }, 10000);
    d.Ok("maximise_button");
    d.Click([&sub] { return static_cast<QWidget*>(sub.data()); }, at);
    d.SetStep("maximised");
    std::string sizes;
    // Polled instead of waited for, so that the failure can give the sizes last seen. The guarded
    // pointer is tested too, as the sub-window could be deleted while this runs.
    const bool filled = d.Poll([&] {
        QWidget* grid = mv.Table();
        QWidget* view = mv.Widget();
        CMarketView* v = FirstMarketView();
        if (sub == nullptr || grid == nullptr || view == nullptr || v == nullptr) return false;
        // The frame's client area on screen: the sub-window's inside, less the view's
        // neighbours in the frame (none in this window).
        const QRect inside = sub->contentsRect();
        // Both rectangles are expressed in the sub-window's coordinates; only then does comparing
        // them for equality mean that the grid fills the inside exactly, position and size alike.
        const QRect gridOnSub(grid->mapTo(sub.data(), QPoint(0, 0)), grid->size());
        sizes = "window inside " + std::to_string(inside.width()) + "x" + std::to_string(inside.height()) + " at " +
                std::to_string(inside.x()) + "," + std::to_string(inside.y()) + ", grid " +
                std::to_string(gridOnSub.width()) + "x" + std::to_string(gridOnSub.height()) + " at " +
                std::to_string(gridOnSub.x()) + "," + std::to_string(gridOnSub.y());
        sizes += std::string(sub->isMaximized() ? "" : ", the window is not maximised") +
                 (v->GetParentFrame()->IsZoomed() ? "" : ", the model's frame is not zoomed");
        // The widget and the model's frame must both be maximised: one of them alone would mean
        // that the click reached the screen but not the program, or the reverse.
        return sub->isMaximized() && v->GetParentFrame()->IsZoomed() && gridOnSub == inside;
    }, 10000);
    d.Check("maximised", filled, "the grid does not fill the maximised window: " + sizes);
    ui.End();
}

#include "tests/gui_e2e/FrameScenarios.inc"
#include "tests/gui_e2e/TapeScenarios.inc"
#include "tests/gui_e2e/TradeManagerScenarios.inc"
#include "tests/gui_e2e/TradeManagerIntakeScenarios.inc"
#include "tests/gui_e2e/TradeManagerCommandsScenarios.inc"
#include "tests/gui_e2e/TradeManagerHotkeyScenarios.inc"
#include "tests/gui_e2e/HotkeyConfigScenarios.inc"
#include "tests/gui_e2e/HotkeyMakerScenarios.inc"
#include "tests/gui_e2e/TypedKeysScenarios.inc"
#include "tests/gui_e2e/AutoOrdersScenarios.inc"
#include "tests/gui_e2e/OpenOrdersScenarios.inc"
#include "tests/gui_e2e/OrderHistoryScenarios.inc"
#include "tests/gui_e2e/AccountManagerScenarios.inc"
#include "tests/gui_e2e/AccountHistoryScenarios.inc"
#include "tests/gui_e2e/AxeScenarios.inc"
#include "tests/gui_e2e/RatesScenarios.inc"
#include "tests/gui_e2e/VWAPScenarios.inc"
#include "tests/gui_e2e/TopListScenarios.inc"
#include "tests/gui_e2e/InfoBarScenarios.inc"
#include "tests/gui_e2e/CompareChartScenarios.inc"
// The driver's own contract, on a window of its own: a click waits until its button shows
// enabled (the button is enabled a while after the click was asked for), and a click on a
// disabled button on purpose reaches it and does nothing.
struct ClickProbe {
    // Shared by the script's thread and the Qt thread. The counters are atomic because Qt's slots
    // raise them while the script reads them, and the guarded pointers turn null when the window
    // is deleted.
    QPointer<QWidget> window;
    QPointer<QPushButton> late, off;
    std::atomic<int> lateClicks{0}, offClicks{0}, pressedDisabled{0}, pressedOff{0};
};

// Sees the presses the buttons get, disabled or not (a filter lives on the Qt thread).
struct PressWatch : QObject {
    PressWatch(std::shared_ptr<ClickProbe> p, QObject* parent) : QObject(parent), probe(std::move(p)) {}
    std::shared_ptr<ClickProbe> probe;
    // Only counts and passes each event on by returning false, so the buttons behave as they would
    // without it. A press is judged by the button's state at the moment it arrives, before the
    // button itself has handled it.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) {
            if (o == probe->late && !probe->late->isEnabled()) ++probe->pressedDisabled;
            if (o == probe->off) ++probe->pressedOff;
        }
        return false;
    }
};

void DriverClickWaits(Driver& d) {
    Ui ui(d);
    ui.LogInConnected();
    auto probe = std::make_shared<ClickProbe>();
    d.SetStep("probe_shown");
    d.OnUi([probe] {
        auto* w = new QWidget;
        w->setWindowTitle("click probe");
        w->setGeometry(100, 100, 300, 120);
        probe->late = new QPushButton("late", w);
        probe->late->setGeometry(10, 10, 120, 40);
        probe->off = new QPushButton("off", w);
        probe->off->setGeometry(150, 10, 120, 40);
        probe->late->setEnabled(false);
        probe->off->setEnabled(false);
        // A child of the probe window, so it is deleted together with the window it watches.
        auto* watch = new PressWatch(probe, w);
        for (QPushButton* b : {probe->late.data(), probe->off.data()}) b->installEventFilter(watch);
        QObject::connect(probe->late, &QPushButton::clicked, [probe] { ++probe->lateClicks; });
        QObject::connect(probe->off, &QPushButton::clicked, [probe] { ++probe->offClicks; });
        probe->window = w;
        w->show();
        w->raise();
        // Long after the click below is posted: a click that does not wait finds it disabled.
        QTimer::singleShot(700, probe->late.data(), [probe] { probe->late->setEnabled(true); });
    });
    d.SetStep("late_clicked");
    d.Click([probe] { return static_cast<QWidget*>(probe->late.data()); });
    // The wait is for exactly one click, so a click sent twice would not satisfy it unless it was
    // seen between the two. The check after it then looks at how the press arrived: none may have
    // come while the button was disabled.
    d.Until("the click on \"late\" reaches it once enabled", [probe] { return probe->lateClicks.load() == 1; }, 10000);
    d.Check("late_clicked", probe->pressedDisabled.load() == 0, "a press reached \"late\" while it showed disabled");
    d.SetStep("off_clicked");
    d.ClickDisabled([probe] { return static_cast<QWidget*>(probe->off.data()); });
    // The press has to be seen first: without it, a count of zero clicks below would also fit a
    // click that was never sent.
    d.Until("the click on \"off\" reaches it", [probe] { return probe->pressedOff.load() > 0; }, 10000);
    d.Check("off_clicked", probe->offClicks.load() == 0, "the disabled button took the click");
    // Widgets may be deleted only on the Qt thread. The buttons and the event filter go with their
    // parent window, while the counters live on in the shared probe.
    d.OnUi([probe] { delete probe->window.data(); });
    ui.End();
}

// Defined with the outage scenarios.
QMdiSubWindow* SubWindowOf(QWidget* w);
void RaiseWindow(Driver& d, Ui& ui, const std::string& step, const std::function<QWidget*()>& view);
#include "tests/gui_e2e/ChartViewScenarios.inc"
#include "tests/gui_e2e/ChartStudiesScenarios.inc"
#include "tests/gui_e2e/TickChartScenarios.inc"
#include "tests/gui_e2e/FuturesDomeScenarios.inc"
#include "tests/gui_e2e/OptionScenarios.inc"
#include "tests/gui_e2e/OptionCancelScenarios.inc"
#include "tests/gui_e2e/FuturesBoxScenarios.inc"
#include "tests/gui_e2e/EuroBoxScenarios.inc"
#include "tests/gui_e2e/BasketScenarios.inc"
#include "tests/gui_e2e/AlertScenarios.inc"
#include "tests/gui_e2e/LoginListsScenarios.inc"
#include "tests/gui_e2e/OutageScenarios.inc"
#include "tests/gui_e2e/CancelOutageScenarios.inc"
#include "tests/gui_e2e/RestoreScenarios.inc"
#include "tests/gui_e2e/ServerBoxScenarios.inc"
#include "tests/gui_e2e/TypedFieldsScenarios.inc"
#include "tests/gui_e2e/TextsScenarios.inc"
#include "tests/gui_e2e/HotkeyFieldsScenarios.inc"
#include "tests/gui_e2e/KeyboardScenarios.inc"
#include "tests/gui_e2e/KeyboardTableScenarios.inc"
#include "tests/gui_e2e/FrontKeysScenarios.inc"

}  // namespace

// The table is built once, on first use. A new scenario has to be entered here under the name it
// is asked for by, and its function must be declared above this point.
std::function<void(Driver&)> FindScenario(const std::string& name) {
    static const std::map<std::string, std::function<void(Driver&)>> kScenarios = {
        {"refused_login", RefusedLogin},
        {"login", Login},
        {"driver_click", DriverClickWaits},
        {"frame_resize", FrameResize},
        {"default_layout", DefaultLayoutPlaced},
        {"stockbox_symbol", StockBoxSymbol},
        {"limit_order_cancel", LimitOrderAndCancel},
        {"market_buy", MarketBuy},
        {"hotkey", Hotkey},
        {"keyboard_answer", KeyboardAnswer},
        {"quit", Quit},
        {"reconnect", Reconnect},
        {"layout", LayoutSaveAndOpen},
        {"book", BookWindow},
        {"market_view", MarketViewWindow},
        {"ticker", TickerWindow},
        {"time_and_sales", TimeAndSalesWindow},
        {"position_monitor", PositionMonitorWindow},
        {"axe_tables", AxeTablesWindow},
        {"vwap", VwapWindow},
        {"top_lists", TopListWindow},
        {"info_bar", InfoBarWindow},
        {"compare_chart", CompareChartWindow},
        {"chart_view", ChartViewWindow},
        {"chart_view_drop", ChartViewDrop},
        {"chart_view_prepared", ChartViewPrepared},
        {"chart_view_page_down", ChartViewPageDown},
        {"chart_studies_typed", ChartStudiesTyped},
        {"chart_studies_shots", ChartStudiesShots},
        {"tick_chart_from_chart", TickChartFromAChart},
        {"tick_chart_futures", TickChartFutures},
        {"futures_dome_tree", FuturesDomeFromTheTree},
        {"futures_dome_typed", FuturesDomeTyped},
        {"option_chain_box", OptionChainAndBox},
        {"option_box_in_front", OptionBoxOpensInFront},
        {"option_chain_drag", OptionChainDrag},
        {"option_menus", OptionWindowsFromMenuAndToolBar},
        {"option_box_fresh_cancel", OptionBoxFreshBuyAndCancel},
        {"futures_box_typed", FuturesBoxTyped},
        {"euro_box_euronext", EuronextBoxFromItsFile},
        {"euro_box_xetra", XetraBoxFromTheDefaultLayout},
        {"baskets", BasketWindow},
        {"bullet", BulletWindow},
        {"alert_setup", AlertSetupWindow},
        {"triggered_alerts", TriggeredAlertsWindow},
        {"outside_alerts", OutsideAlertsWindow},
        {"account_manager", AccountManagerWindow},
        {"tabbed_panes_enter_esc", EnterAndEscKeepTheTabbedPanes},
        {"account_history", AccountHistoryWindow},
        {"rate_windows", RateWindows},
        {"order_history", OrderHistoryWindow},
        {"trade_manager", TradeManagerWindow},
        {"trade_manager_intake", TradeManagerIntakeWindow},
        {"trade_manager_commands", TradeManagerCommands},
        {"trade_manager_hotkey", TradeManagerHotkey},
        {"hotkey_config", HotkeyConfigDialog},
        {"hotkey_maker", HotkeyMakerDialog},
        {"typed_keys", TypedKeysWithHotkeys},
        {"typed_fields", TypedFields},
        {"keyboard_buys", KeyboardOnlyBuys},
        {"keyboard_table", KeyboardTable},
        {"keys_to_the_front", KeysToTheFront},
        {"euro_box_keys_at_open", EuroBoxKeysAtOpen},
        {"hotkey_fields", HotkeyFields},
        {"auto_orders_cancel", AutoOrdersCancel},
        {"open_orders_cancel", OpenOrdersCancel},
        {"login_lists", LoginListsAcrossAReconnect},
        {"outage", TradingAcrossAnOutage},
        {"server_close", ServerClosesTheMainConnection},
        {"cancels_during_outage", CancelsDuringAnOutage},
        {"restore_save", RestoreSave},
        {"restore_check", RestoreCheck},
        {"adap_drops", AdapDrops},
        {"server_box_feed", ServerBoxWhileTheFeedRuns},
        {"alert_box_feed", AlertOrderBoxWhileTheFeedRuns},
        {"texts_every_kind", TextsEveryKind},
    };
    const auto it = kScenarios.find(name);
    // An unknown name gives an empty std::function, which throws when called, so the caller has to
    // test the result before running it.
    return it != kScenarios.end() ? it->second : nullptr;
}

}  // namespace gui_e2e
