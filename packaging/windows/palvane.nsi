; Palvane's installer for Windows. Built by tools/windows-release.sh:
;   makensis -DVERSION=1.3.1 -DSTAGE=<folder with the files> -DOUTFILE=<setup.exe> palvane.nsi
;
; Installs for the current user, without administrator rights, into
; %LOCALAPPDATA%\Programs\Palvane: the program runs as a standard user anyway,
; and a player should not need an administrator to install it. Runs silently
; with /S. The uninstaller removes the program's own files and shortcut,
; never the game's files or the program's registry settings.

; A 64-bit installer for a 64-bit program (and Wine without its 32-bit
; half runs it too).
Target amd64-unicode
!include "MUI2.nsh"

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef STAGE
  !error "STAGE is not defined"
!endif
!ifndef OUTFILE
  !define OUTFILE "Palvane-${VERSION}-setup.exe"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Palvane"

Name "Palvane ${VERSION}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Palvane"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
SetCompressor /SOLID lzma
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Palvane"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Palvane setup"
VIAddVersionKey "CompanyName" "The Palvane developers"
VIAddVersionKey "LegalCopyright" "Copyright (c) 2026 The Palvane developers"

!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_FINISHPAGE_RUN "$INSTDIR\Palvane.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The files, listed once for installing and removing.
!macro PALVANE_FILES DO
  !insertmacro ${DO} "Palvane.exe"
  !insertmacro ${DO} "Tarnwell.ini"
  !insertmacro ${DO} "README.txt"
  !insertmacro ${DO} "LICENSE.txt"
  !insertmacro ${DO} "licenses\Qt-NOTICE.txt"
  !insertmacro ${DO} "licenses\LGPL-3.0-only.txt"
  !insertmacro ${DO} "licenses\GPL-3.0-only.txt"
  !insertmacro ${DO} "licenses\THIRD-PARTY-NOTICES.txt"
  !insertmacro ${DO} "licenses\MINGW-W64-NOTICE.txt"
  !insertmacro ${DO} "licenses\SQLITE-NOTICE.txt"
!macroend
!macro INSTALL_FILE NAME
  File "/oname=${NAME}" "${STAGE}\${NAME}"
!macroend
!macro REMOVE_FILE NAME
  Delete "$INSTDIR\${NAME}"
!macroend

Section "Palvane"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  CreateDirectory "$INSTDIR\licenses"
  !insertmacro PALVANE_FILES INSTALL_FILE
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Palvane.lnk" "$INSTDIR\Palvane.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Palvane"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Palvane developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Palvane.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Palvane.lnk"
  !insertmacro PALVANE_FILES REMOVE_FILE
  Delete "$INSTDIR\Uninstall.exe"
  ; Only empty folders go: anything else there is not the program's own.
  RMDir "$INSTDIR\licenses"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
