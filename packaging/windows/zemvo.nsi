; Zemvo's installer for 64-bit Windows: per user, no administrator needed.
; Built by `make windows-installer` (cmake/windows.cmake passes the defines):
;   VERSION       the program's version, e.g. 1.0.16
;   BUILD         the Windows build folder holding zemvo.exe and its loader
;   ICON          the program's icon (.ico)
;   OUTFILE       the installer to write
;   RUNTIME_PAGE  Microsoft's download page for the WebView2 Runtime
; The user's map and settings live in %LOCALAPPDATA%\com.velkarn.zemvo, which
; the installer never touches and the uninstaller leaves in place.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Zemvo"
!define PUBLISHER "Velkarn"
!define APP_ID "com.velkarn.zemvo"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP_ID}"
; The WebView2 Runtime's client id with Edge's updater, where the runtime
; records its version per machine or per user.
!define RUNTIME_CLIENT "Microsoft\EdgeUpdate\Clients\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} Setup"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext current
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext current
  SetRegView 64
FunctionEnd

; True ($0 = 1) when a WebView2 Runtime has registered a version.
Function HasRuntime
  StrCpy $0 0
  ReadRegStr $1 HKLM "SOFTWARE\WOW6432Node\${RUNTIME_CLIENT}" "pv"
  ${If} $1 == ""
    ReadRegStr $1 HKLM "SOFTWARE\${RUNTIME_CLIENT}" "pv"
  ${EndIf}
  ${If} $1 == ""
    ReadRegStr $1 HKCU "Software\${RUNTIME_CLIENT}" "pv"
  ${EndIf}
  ${If} $1 != ""
  ${AndIf} $1 != "0.0.0.0"
    StrCpy $0 1
  ${EndIf}
FunctionEnd

Section "${PRODUCT}"
  SetOutPath "$INSTDIR"
  File "${BUILD}/zemvo.exe"
  File "${BUILD}/WebView2Loader.dll"
  File "${BUILD}/WebView2-LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\zemvo.exe" "" "$INSTDIR\zemvo.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zemvo.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"

  ; Windows 11 ships the runtime; on Windows 10 it may be missing. A silent
  ; install only installs: the program itself offers the page when started.
  Call HasRuntime
  ${If} $0 == 0
    MessageBox MB_YESNO|MB_ICONINFORMATION \
      "Zemvo needs the Microsoft Edge WebView2 Runtime to show its map, and it is not installed on this computer.$\r$\n$\r$\nOpen Microsoft's download page for it (the Evergreen Bootstrapper) now?" \
      /SD IDNO IDNO done
    ExecShell "open" "${RUNTIME_PAGE}"
    done:
  ${EndIf}
SectionEnd

Section "Uninstall"
  ; Only what the installer put there: the map stays in the data folder.
  Delete "$INSTDIR\zemvo.exe"
  Delete "$INSTDIR\WebView2Loader.dll"
  Delete "$INSTDIR\WebView2-LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
