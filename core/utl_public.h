// The program's box of free helpers used by every layer: message boxes, small
// text helpers, byte arrays and streams, folder helpers of the backup code and
// the string cipher that keeps passwords. Nothing here holds state; every box
// and chooser goes through qv::services().
#pragma once

#include "core/ui/services.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <stdexcept>

class QIODevice;

// The kinds of the standard message dialog.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
// A set of qv::DlgButton bits (qv::mbYes, qv::mbOK, …).
using TMsgDlgButtons = qv::DlgButtons;

// ---- message boxes ------------------------------------------------------------------

// Box flag words in the classic message-box encoding: the low four bits choose
// the buttons, the next four the icon.
enum MsgBoxFlag : int {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};

// A box captioned "信息" showing the icon and buttons that Flags encode
// (64: information icon with OK; 49: exclamation icon with OK and Cancel).
// Returns the button code (1 OK … 7 No).
int ShowInfo(const QString& text, int flags);

// The standard message dialog: captions "警告", "错误", "信息", "确认" by kind,
// the application's display name for mtCustom; returns the button code.
int ShowMessageDlg(const QString& text, TMsgDlgButtons buttons, TMsgDlgType dlgType);

// Caption by kind: 0 "警告!", 1 "错误!", 2 "信息!", 3 "确认!", 4 "定制", other "提示!".
QString MsgCaption(std::uint8_t kind);
// The flag word for a kind and a button set: icon by kind (low seven bits: 1 stop,
// 2 information, 3 question, everything else exclamation) plus the first button
// layout the set contains (OK+Cancel, Yes+No+Cancel, Yes+No, Abort+Retry+Ignore),
// else a plain OK box.
int MsgFlags(std::uint8_t kind, TMsgDlgButtons buttons);
// A box with MsgCaption(kind) and MsgFlags(kind, buttons); returns the button code.
int AppMessageBox(const QString& text, std::uint8_t kind, TMsgDlgButtons buttons);
// The same box, for code that runs before or outside the main window.
int ApiMessageBox(const QString& text, std::uint8_t kind, TMsgDlgButtons buttons);

// The hourglass for the length of a step, also when the step fails; release()
// gives the arrow back early (before a modal window shows). Does nothing
// without a widget application, so headless callers may use it too.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void release();

private:
    bool active_ = false;
};

// ---- text helpers ---------------------------------------------------------------------

// The value as text without leading and trailing characters of code 0 to 32;
// Null and unassigned give the empty text.
QString VarToTrimStr(const QVariant& s);
// The connection string without its "Initial Catalog" clause (matched case-blind):
// the text in front of the clause + ";" + the text behind the ";" that ends it.
QString RemoveInitialCatalog(const QString& connStr);
// S with the first case-sensitive occurrence of oldPart replaced by newPart.
QString ReplaceFirst(const QString& s, const QString& oldPart, const QString& newPart);
// The characters after the last "_" of S; S itself when it has none.
QString TextAfterLastUnderscore(const QString& s);
// The index-th (from 0) piece of S between sep characters; empty pieces count;
// an index past the last piece gives the empty text.
QString GetPart(const QString& s, QChar sep, int index);
// 0 for an empty S, otherwise the number of sep characters plus one.
int PartCount(const QString& s, QChar sep);
// The computer's network host name.
QString GetLocalHostName();
// Opens the help page of a program window with the desktop's handler: the page
// named after the window's job name with ".html" in the folder "Help" of the
// program folder. False when no handler took it.
bool OpenHelpPage(const QString& programFolder, const QString& jobName);

// ---- byte arrays and streams --------------------------------------------------------

// The whole stream, read from position 0, as a QVariant holding a QByteArray.
QVariant StreamToVarBytes(QIODevice& stream);
// Writes the byte array held in data at the stream's current position, then
// rewinds the stream to position 0.
void VarBytesToStream(const QVariant& data, QIODevice& stream);

// ---- folders ----------------------------------------------------------------------------

// A program folder as a bag names it ("SvrPath", "ClientPath"), with "/"
// separators and ending in "/"; the program file's folder when it is empty.
QString ProgramFolderText(const QString& folder);
// Asks for a folder, captioned "请选择路径:"; empty when the operator cancels.
QString SelectFolder();
// Deletes every file of dir and, depth first, every sub-folder, then dir itself.
// What cannot be deleted stays and the walk goes on; nothing is reported.
// Symbolic links are removed as links, never followed.
void DeleteTree(const QString& dir);
// Deletes (with DeleteTree) each sub-folder of dir named as a date "yyyy-MM-dd"
// whose name sorts below limit, compared as text ignoring case. Other entries are
// left alone.
void PruneDatedFolders(const QString& dir, const QString& limit);

// ---- string cipher ---------------------------------------------------------------------

// Raised when a text handed to DecryptString is not Base64; what() is the
// message "Input is not an valid MIME Base 64 Format.".
class EStringFormat : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The Base64 cipher text of S (taken as GBK bytes). Equal texts always give equal
// cipher texts; the empty text gives the empty text.
QString EncryptString(const QString& s);
// Whether EncryptString keeps the text: it enciphers the GBK form, where a
// character GBK lacks becomes "?", so that "한국어" and "???" would encipher
// alike and either would open the other's login.
bool Encipherable(const QString& s);
// The refusal of a password that EncryptString would not keep.
inline constexpr const char* kPasswordNotEncipherable =
    "密码中含有系统不能保存的字符，请只使用中文、英文字母、数字和常用符号";
// The clear text of a cipher text made by EncryptString. Throws EStringFormat
// when S holds a character that is neither Base64 nor one the reader skips.
QString DecryptString(const QString& s);
