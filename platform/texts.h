#pragma once

#include <windows.h>

#include <shellapi.h>

// Every text the user sees, and the names of the files the user may meet, in
// one place. Wide literals; tests/app/texts_test.cpp checks the GBK form of
// each that the window and the presets show.

namespace vorlane {

// The main window.
inline constexpr wchar_t kWindowTitle[] = L"Vorlane";
inline constexpr wchar_t kNoteText[] =
    L"#说明：管理员运行此程序，先关闭游戏，然后设置，之后进入游戏查看或者修改其他"
    L"键位保存即可。";
inline constexpr wchar_t kHighSpecCaption[] =
    L"设置滚轮上为蹲 滚轮下为跳 + 高配视频模式 "; // trailing blank
inline constexpr wchar_t kDefaultCaption[] = L"设置滚轮下为蹲 滚轮上为跳 + 游戏默认配置";

// The presets' files, written into the temporary folder.
inline constexpr wchar_t kHighSpecFileName[] = L"高配上蹲下跳.reg";
inline constexpr wchar_t kDefaultFileName[] = L"默认上跳下蹲.reg";

// Message boxes.
inline constexpr wchar_t kMessageCaption[] = L"信息：";
inline constexpr wchar_t kInstallNotice[] =
    L"稍后提示是否导入注册表，点击是否则无效，记得在游戏前导入之后进入游戏！";
inline constexpr wchar_t kWriteFailedLead[] = L"无法写入预设文件，注册表未作更改：";
inline constexpr wchar_t kOpenFailedLead[] = L"无法打开预设文件，请手动导入：";
inline constexpr wchar_t kErrorCodeFormat[] = L"错误代码 %lu";
inline constexpr wchar_t kShellErrorCodeFormat[] = L"Windows 外壳返回错误代码 %d。";

// ShellExecute's failure values. Not all are Win32 error codes: 0 and 26
// to 32 are the shell's own, and the system's text for the Win32 error of
// the same number would tell the user something untrue.
struct ShellFailure {
    INT_PTR value;
    const wchar_t* reason;
};

inline constexpr ShellFailure kShellFailureReasons[] = {
    {0, L"系统内存或资源不足。"},
    {ERROR_FILE_NOT_FOUND, L"找不到指定的文件。"},
    {ERROR_PATH_NOT_FOUND, L"找不到指定的路径。"},
    {SE_ERR_ACCESSDENIED, L"系统拒绝访问指定的文件。"},
    {SE_ERR_OOM, L"内存不足，无法完成操作。"},
    {ERROR_BAD_FORMAT, L"打开此类文件的程序无效（不是 Win32 程序，或程序映像有误）。"},
    {SE_ERR_SHARE, L"发生共享冲突。"},
    {SE_ERR_ASSOCINCOMPLETE, L"此类文件的关联不完整或无效。"},
    {SE_ERR_DDETIMEOUT, L"DDE 请求超时，事务未能完成。"},
    {SE_ERR_DDEFAIL, L"DDE 事务失败。"},
    {SE_ERR_DDEBUSY, L"其他 DDE 事务正在处理中，此 DDE 事务未能完成。"},
    {SE_ERR_NOASSOC, L"没有与此类文件关联的程序。"},
    {SE_ERR_DLLNOTFOUND, L"找不到指定的动态链接库。"},
};

// The fatal error report.
inline constexpr wchar_t kFatalErrorCaption[] = L"错误";
inline constexpr wchar_t kFatalErrorLead[] = L"发生运行时错误：\r\n";
inline constexpr wchar_t kOutOfMemoryFormat[] = L"无法分配 %lu 字节内存。";
inline constexpr wchar_t kWindowNotLoaded[] = L"加载启动窗口失败。";

} // namespace vorlane
