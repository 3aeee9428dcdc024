; The Windows installer of the Korvel panel, made by scripts/build-windows.sh:
;   makensis -DSTAGE=<folder> -DOUTFILE=<setup.exe> -DVERSION=<x.y> korvel-setup.nsi
; STAGE holds the installed layout of a MetaTrader 5 data folder (see
; docs/windows.md): the updater at its top, the panel under MQL5\Libraries.
; It installs per user (the data folder lies in the user's profile), keeps
; the user's settings on a reinstall and on an uninstall, and runs silently
; with /S (/D=<folder> names the data folder).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

; With a code-signing certificate (scripts/windows/sign.sh as SIGN) the
; uninstaller is signed before it goes into the installer, and the installer
; once it is written.
!ifdef SIGN
!uninstfinalize '"${SIGN}" "%1"'
!finalize '"${SIGN}" "%1"'
!endif

!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "Korvel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvel"
!define PANEL_DIR "$INSTDIR\MQL5\Libraries"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$APPDATA\MetaQuotes\Terminal\Korvel"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Korvel installer"
VIAddVersionKey /LANG=0 "CompanyName" "Korvel"
VIAddVersionKey /LANG=0 "LegalCopyright" "Korvel"
Icon "${STAGE}\..\korvel.ico"
UninstallIcon "${STAGE}\..\korvel.ico"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Korvel needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

Section "Korvel"
  ; The programs and libraries are replaced on every install.
  SetOverwrite on
  SetOutPath "$INSTDIR"
  File "${STAGE}\korvelUpgrade.exe"
  File "${STAGE}\libwinpthread-1.dll"
  CreateDirectory "$INSTDIR\korvelDownload"
  SetOutPath "${PANEL_DIR}"
  File /r /x "*.ini" "${STAGE}\MQL5\Libraries\*.*"

  ; Settings files: a reinstall keeps the user's.
  SetOverwrite off
  SetOutPath "$INSTDIR"
  File "${STAGE}\korvelUpgrade.ini"
  SetOutPath "${PANEL_DIR}"
  File "${STAGE}\MQL5\Libraries\korvelApp.ini"
  File "${STAGE}\MQL5\Libraries\korvelSim.ini"
  SetOverwrite on

  ; The Start-menu entry starts the panel as the terminal's launcher does.
  ReadINIStr $0 "${PANEL_DIR}\korvelApp.ini" "panel" "launchToken"
  CreateDirectory "$SMPROGRAMS\Korvel"
  SetOutPath "${PANEL_DIR}"
  CreateShortcut "$SMPROGRAMS\Korvel\Korvel 期货面板.lnk" "${PANEL_DIR}\korvelApp.exe" 'korvel desktop "$0" 0' \
    "${PANEL_DIR}\korvelApp.exe" 0
  CreateShortcut "$SMPROGRAMS\Korvel\卸载 Korvel.lnk" "$INSTDIR\korvel-uninstall.exe"

  WriteUninstaller "$INSTDIR\korvel-uninstall.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Korvel ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Korvel"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "${PANEL_DIR}\korvelApp.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\korvel-uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\korvel-uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put there and nothing else: korvel.json, the saved
; quote list, the layout, the logs and the settings stay, and so does every
; folder that still holds one of them.
Section "Uninstall"
  !include "${STAGE}\..\uninstall-files.nsh"
  Delete "$INSTDIR\korvelUpgrade.exe"
  Delete "$INSTDIR\libwinpthread-1.dll"
  ; The updater's downloads only.
  RMDir /r "$INSTDIR\korvelDownload"
  Delete "$SMPROGRAMS\Korvel\Korvel 期货面板.lnk"
  Delete "$SMPROGRAMS\Korvel\卸载 Korvel.lnk"
  RMDir "$SMPROGRAMS\Korvel"
  Delete "$INSTDIR\korvel-uninstall.exe"
  RMDir "${PANEL_DIR}"
  RMDir "$INSTDIR\MQL5"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
