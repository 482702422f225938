// The application title and the framework's own texts (message boxes of documents and files,
// the data exchange's refusals, the status bar's key indicators).
#include "platform/ui/Resource.h"
#include "platform/ui/dlg/CommonDialogs.h"
#include "platform/ui/dlg/DataExchange.h"
#include "platform/ui/doc/DocIds.h"
#include "res/ResourceIds.h"
#include "res/Resources.h"

namespace res {
namespace {

// Supplies the application title and the texts the framework looks up by its own ids: document and
// file errors, input checks and key indicators. The code only registers the table; the ids decide
// when a text appears. Placeholders are numbered, not printf-style, so a translation may move %1
// and %2 but must keep them: with 0 and 23 the integer range text reads "Please enter an integer
// between 0 and 23." The title is repeated under IDR_MAINFRAME in the session's table, so a new
// name has to go into both.
constexpr pf::StringEntry kStrings[] = {
    {AFX_IDS_APP_TITLE, "Kestrelvane PRO"},
    {AFX_IDS_IDLEMESSAGE, "レディ"},
    {AFX_IDS_HELPMODEMESSAGE, "ヘルプを表示する項目を選んでください"},

    {AFX_IDS_UNTITLED, "無題"},
    {AFX_IDS_SAVEFILE, "名前を付けて保存"},
    {AFX_IDS_SAVEFILECOPY, "コピーを保存"},
    {AFX_IDS_ALLFILTER, "すべてのファイル (*.*)"},
    {pf::AFX_IDS_FILE_DIALOG_FOLDER, "フォルダー"},

    {AFX_IDP_INVALID_FILENAME, "ファイル名が正しくありません。"},
    {AFX_IDP_FAILED_TO_OPEN_DOC, "ドキュメントを開けませんでした。"},
    {AFX_IDP_FAILED_TO_SAVE_DOC, "ドキュメントを保存できませんでした。"},
    {AFX_IDP_ASK_TO_SAVE, "%1 への変更を保存しますか?"},
    {AFX_IDP_FAILED_TO_CREATE_DOC, "空のドキュメントを作成できませんでした。"},
    {AFX_IDP_FILE_TOO_LARGE, "ファイルが大きすぎて開けません。"},
    {AFX_IDP_INTERNAL_FAILURE, "内部エラーが発生しました。"},
    {AFX_IDP_COMMAND_FAILURE, "コマンドを実行できませんでした。"},
    {AFX_IDP_FAILED_MEMORY_ALLOC, "メモリが不足しています。"},

    {AFX_IDP_FILE_NONE, "%1 にアクセス中にエラーが発生しました。"},
    {AFX_IDP_FILE_GENERIC, "%1 にアクセス中に予期しないエラーが発生しました。"},
    {AFX_IDP_FILE_NOT_FOUND, "%1 が見つかりません。"},
    {AFX_IDP_FILE_BAD_PATH, "%1 のパスが正しくありません。"},
    {AFX_IDP_FILE_TOO_MANY_OPEN, "開いているファイルが多すぎるため %1 を開けません。"},
    {AFX_IDP_FILE_ACCESS_DENIED, "%1 へのアクセスが拒否されました。"},
    {AFX_IDP_FILE_INVALID_FILE, "%1 に無効なファイル ハンドルが使われました。"},
    {AFX_IDP_FILE_REMOVE_CURRENT, "%1 は現在のフォルダーなので削除できません。"},
    {AFX_IDP_FILE_DIR_FULL, "フォルダーがいっぱいのため %1 を作成できません。"},
    {AFX_IDP_FILE_BAD_SEEK, "%1 のシークに失敗しました。"},
    {AFX_IDP_FILE_HARD_IO, "%1 にアクセス中に入出力エラーが発生しました。"},
    {AFX_IDP_FILE_SHARING, "%1 にアクセス中に共有違反が発生しました。"},
    {AFX_IDP_FILE_LOCKING, "%1 にアクセス中にロック違反が発生しました。"},
    {AFX_IDP_FILE_DISKFULL, "%1 にアクセス中にディスクがいっぱいになりました。"},
    {AFX_IDP_FILE_EOF, "%1 の終わりを越えて読もうとしました。"},

    {AFX_IDP_ARCH_NONE, "%1 を読み書き中にエラーが発生しました。"},
    {AFX_IDP_ARCH_GENERIC, "%1 を読み書き中に予期しないエラーが発生しました。"},
    {AFX_IDP_ARCH_READONLY, "読み込み専用のアーカイブ %1 に書き込もうとしました。"},
    {AFX_IDP_ARCH_ENDOFFILE, "%1 の読み込み中にファイルの終わりに達しました。"},
    {AFX_IDP_ARCH_WRITEONLY, "書き込み専用のアーカイブ %1 から読もうとしました。"},
    {AFX_IDP_ARCH_BADINDEX, "%1 の形式が正しくありません。"},
    {AFX_IDP_ARCH_BADCLASS, "%1 に予期しないオブジェクトが含まれています。"},
    {AFX_IDP_ARCH_BADSCHEMA, "%1 は互換性のない形式です。"},

    // The framework's standard texts, as the program has always shown them.
    {pf::AFX_IDP_PARSE_INT, "Please enter an integer."},
    {pf::AFX_IDP_PARSE_REAL, "Please enter a number."},
    {pf::AFX_IDP_PARSE_INT_RANGE, "Please enter an integer between %1 and %2."},
    {pf::AFX_IDP_PARSE_REAL_RANGE, "Please enter a number between %1 and %2."},
    {pf::AFX_IDP_PARSE_STRING_SIZE, "Please enter no more than %1 characters."},
    {pf::AFX_IDP_PARSE_UINT, "Please enter a positive integer."},

    // A pane's width comes from its text.
    {pf::ID_INDICATOR_EXT, "EXT"},
    {pf::ID_INDICATOR_CAPS, "CAP"},
    {pf::ID_INDICATOR_NUM, "NUM"},
    {pf::ID_INDICATOR_SCRL, "SCRL"},
};

}  // namespace

// An AFX id without an entry here has no text from this table, so a new framework message needs
// its line above before it can be shown. Changing an indicator such as "NUM" also changes the
// layout of the status bar, because the text sets the width of the pane.
void RegisterFrameworkStrings() { pf::RegisterStrings(kStrings); }

}  // namespace res
