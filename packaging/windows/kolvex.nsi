; The per-user Windows installer: no administrator, the game in
; %LOCALAPPDATA%\Programs\Kolvex (or a folder of the player's choosing), a Start-menu
; shortcut, a desktop one if asked for, and an entry in "Installed apps" whose uninstaller
; removes exactly what was installed. Silent: setup.exe /S [/D=folder], uninstall.exe /S.
;
; Built by make-installer.sh, which defines VERSION, VERSION_QUAD, STAGE (the release
; folder the zip is made of), FILES (a generated include: the macros installFiles and
; removeFiles), ICON, SIDE (the side picture), OUT, and SIGN (a command that signs "%1" in
; place) when a certificate is given.
Unicode true
; 64-bit only, as the game: a 32-bit Windows refuses it with its own message.
Target amd64-unicode
SetCompressor /SOLID lzma
; The files carry the time they are installed, not the build machine's: the same source
; makes the same installer.
SetDateSave off
RequestExecutionLevel user
ManifestDPIAware true

!define NAME Kolvex
!define EXE kolvex.exe
!define UNINSTALLER uninstall.exe
!define PUBLISHER "Kolvex developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${NAME}"

Name "${NAME}"
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\${NAME}"
; A reinstall or an update goes where the last one went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" InstallLocation
BrandingText "${NAME} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion ${VERSION_QUAD}
VIFileVersion ${VERSION_QUAD}
VIAddVersionKey /LANG=1033 ProductName "${NAME}"
VIAddVersionKey /LANG=1033 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 FileVersion "${VERSION}"
VIAddVersionKey /LANG=1033 FileDescription "${NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=1033 LegalCopyright "Copyright (C) 2026 the Kolvex developers. MIT License"

!ifdef SIGN
  !finalize '${SIGN}'
  !uninstfinalize '${SIGN}'
!endif

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include "${FILES}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${SIDE}"
!define MUI_UNWELCOMEFINISHPAGE_BITMAP "${SIDE}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE refuseWhileRunning
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE English

; A running game holds its exe open, and Windows lets no one write to a running program:
; the files could be neither replaced nor removed. Says so and stops (a silent run ends
; with status 2); the player closes the game and tries again.
!macro refuseWhileRunning un
  Function ${un}refuseWhileRunning
    ClearErrors
    IfFileExists "$INSTDIR\${EXE}" 0 free
    FileOpen $0 "$INSTDIR\${EXE}" a
    IfErrors 0 opened
    MessageBox MB_OK|MB_ICONSTOP "${NAME} is running. Close it, then try again." /SD IDOK
    SetErrorLevel 2
    Abort
  opened:
    FileClose $0
  free:
  FunctionEnd
!macroend
!insertmacro refuseWhileRunning ""
!insertmacro refuseWhileRunning un.

Section "${NAME}" game
  SectionIn RO
  SetOutPath "$INSTDIR"
  ; The directory page's check, again: a silent install has no page.
  Call refuseWhileRunning
  ; An earlier install, wherever it is, goes first, by its own uninstaller, so that a
  ; file the old version had and this one has not does not stay behind.
  ReadRegStr $1 HKCU "${UNINSTALL_KEY}" InstallLocation
  ${If} $1 != ""
  ${AndIf} ${FileExists} "$1\${UNINSTALLER}"
    ; _?= runs it where it is, and waits for it.
    ExecWait '"$1\${UNINSTALLER}" /S _?=$1' $2
    ${If} $2 != 0
      MessageBox MB_OK|MB_ICONSTOP "The installed ${NAME} in $1 could not be removed." /SD IDOK
      SetErrorLevel 2
      Abort
    ${EndIf}
    Delete "$1\${UNINSTALLER}"
    RMDir "$1"
    SetOutPath "$INSTDIR"
  ${EndIf}

  !insertmacro installFiles
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"
  CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" DisplayName "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" EstimatedSize $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" NoRepair 1
SectionEnd

Section /o "Desktop shortcut" desktop
  CreateShortCut "$DESKTOP\${NAME}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
SectionEnd

Function un.onInit
  Call un.refuseWhileRunning
FunctionEnd

Section Uninstall
  !insertmacro removeFiles
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only folders left empty: a folder the player chose may hold other things.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$DESKTOP\${NAME}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
