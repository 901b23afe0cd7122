; The Windows setup program: puts the VST3 bundle in the one folder every 64-bit host scans, the
; manual, the licences and the uninstaller under Program Files, the manual's shortcut in the Start
; menu, and an entry in Windows' list of apps.
; Written by make-release.sh, which passes with -D:
;   VERSION  the release's version, three numbers (1.0.12)
;   STAGE    a folder holding the stripped "Tundra Reverb.vst3" bundle, the manual and Licences\*.txt
;   MANUAL   the manual's file name, in STAGE and in the install folder
;   ICON     the product's icon (.ico) for the setup program and the uninstaller
;   OUTFILE  the setup program to write
;   LICENCES an include file whose macro REMOVE_LICENCES deletes each licence file by name
;
; Exit codes, for deployment tools (the uninstaller's only when run with _?=<install folder>, as
; otherwise it hands over to a copy of itself and returns at once):
;   0     done
;   1     cancelled by the user
;   2     setup stopped: the installed plug-in is in use (with /S at once, otherwise when the
;         user cancels the prompt to close the hosts), or Windows is not 64-bit
;   2     also: uninstalled, but a file a host still had open goes at the next restart

!ifndef VERSION
    !error "VERSION is not defined: build the installer with packaging/windows/make-release.sh"
!endif
!ifndef STAGE
    !error "STAGE is not defined: build the installer with packaging/windows/make-release.sh"
!endif
!ifndef ICON
    !error "ICON is not defined: build the installer with packaging/windows/make-release.sh"
!endif
!ifndef OUTFILE
    !error "OUTFILE is not defined: build the installer with packaging/windows/make-release.sh"
!endif
!ifndef MANUAL
    !error "MANUAL is not defined: build the installer with packaging/windows/make-release.sh"
!endif
!ifndef LICENCES
    !error "LICENCES is not defined: build the installer with packaging/windows/make-release.sh"
!endif
!include "${LICENCES}"

; The plug-in is 64-bit only: so is its setup program, which then sees the 64-bit folders and
; registry as they are, without Windows' 32-bit redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!define PRODUCT "Tundra Reverb"
!define PUBLISHER "Corvane"
!define BUNDLE "Tundra Reverb.vst3"
!define BUNDLE_DIR "$COMMONFILES64\VST3\${BUNDLE}"
; Fixed for every version: an upgrade rewrites the same entry instead of adding a second one.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Corvane Tundra Reverb"
; In every user's Start menu, as the plug-in is there for every user; no folder for one shortcut.
!define MANUAL_SHORTCUT "$SMPROGRAMS\${PRODUCT} Manual.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PUBLISHER}\${PRODUCT}"
; An upgrade goes where the installed version is, even if that was chosen with /D=.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" InstallLocation
BrandingText "${PUBLISHER}"
ShowInstDetails show
ShowUninstDetails show

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include FileFunc.nsh

!define MUI_ABORTWARNING
!define MUI_ICON "${ICON}"
; Drawn by `tundra-gallery --installer-art`.
!define MUI_WELCOMEFINISHPAGE_BITMAP "${__FILEDIR__}/welcome.bmp"
!define MUI_UNICON "${ICON}"
!define MUI_WELCOMEPAGE_TEXT "Setup will install ${PRODUCT} ${VERSION}, a stereo reverb VST3 plug-in by ${PUBLISHER}, into the standard VST3 folder:$\r$\n$\r$\n$COMMONFILES64\VST3$\r$\n$\r$\nClose your music hosts before you continue, so that an installed version can be replaced.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
; The GPL asks for no acceptance to use the plug-in: the page informs, its button only goes on.
!define MUI_LICENSEPAGE_TEXT_TOP "Press Page Down to see the rest of the licence."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "${PRODUCT} is free software: you may use it as you like. This licence sets the terms for copying, changing and passing it on."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/Licences/LICENSE.txt"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "${PRODUCT} ${VERSION} is installed in the VST3 folder:$\r$\n$\r$\n$COMMONFILES64\VST3$\r$\n$\r$\nLet your host rescan its VST3 plug-ins to find it, under ${PUBLISHER}.$\r$\n$\r$\nThe manual is in the Start menu: ${PRODUCT} Manual."
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "${PRODUCT} will be removed from your computer. Your presets, favourites and settings stay where they are."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE English

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductName "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileDescription "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} LegalCopyright "${PUBLISHER}. Free software under the GNU General Public License version 3."

Function .onInit
    ; 32-bit Windows already refuses to start a 64-bit program; this covers any loader that does not.
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is a 64-bit plug-in: it needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section
    ; The bundle is replaced whole, so that no file of an older version lingers in it. A host that
    ; has the plug-in open keeps its DLL locked: say so rather than leave a half-replaced bundle.
    ${Do}
        RMDir /r "${BUNDLE_DIR}"
        ${IfNot} ${FileExists} "${BUNDLE_DIR}\*.*"
            ${Break}
        ${EndIf}
        ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "The installed ${PRODUCT} is in use and cannot be replaced:$\r$\n${BUNDLE_DIR}$\r$\n$\r$\nClose your music hosts, then retry." /SD IDCANCEL IDCANCEL`
            Abort "The installed ${PRODUCT} is in use and cannot be replaced."
        ${EndIf}
    ${Loop}
    SetOutPath "${BUNDLE_DIR}"
    File /r "${STAGE}/${BUNDLE}/*"

    Delete "$INSTDIR\Licences\*.txt"
    SetOutPath "$INSTDIR\Licences"
    File "${STAGE}/Licences/*.txt"
    SetOutPath "$INSTDIR"
    File "${STAGE}/${MANUAL}"
    CreateShortCut "${MANUAL_SHORTCUT}" "$INSTDIR\${MANUAL}"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    ${GetSize} "${BUNDLE_DIR}" "/S=0K" $0 $1 $2
    ${GetSize} "$INSTDIR" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3
    WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayName "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" Publisher "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayIcon "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" EstimatedSize $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoModify 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoRepair 1
SectionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; Exactly what the setup program put there. The presets, favourites (Documents\Corvane) and
; settings (AppData\Roaming\Corvane) are the user's, and the shared VST3 folder is every host's.
Section Uninstall
    ; A host that has the plug-in open holds its DLL: the user may close it and retry, or leave
    ; the DLL for Windows to delete at the next restart, as a silent uninstall does.
    ${Do}
        RMDir /r "${BUNDLE_DIR}"
        ${IfNot} ${FileExists} "${BUNDLE_DIR}\*.*"
            ${Break}
        ${EndIf}
        ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is in use and cannot be removed yet:$\r$\n${BUNDLE_DIR}$\r$\n$\r$\nClose your music hosts, then retry; or cancel, and Windows removes it when it next restarts." /SD IDCANCEL IDCANCEL`
            RMDir /r /REBOOTOK "${BUNDLE_DIR}"
            ${Break}
        ${EndIf}
    ${Loop}
    ; By name: the folder may hold what the user put there, which is theirs.
    !insertmacro REMOVE_LICENCES
    RMDir "$INSTDIR\Licences"
    Delete "${MANUAL_SHORTCUT}"
    Delete "$INSTDIR\${MANUAL}"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${PUBLISHER}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ${If} ${RebootFlag}
        MessageBox MB_OK|MB_ICONINFORMATION "${PRODUCT} is removed, except for its plug-in file that a music host still has open:$\r$\n${BUNDLE_DIR}$\r$\n$\r$\nWindows deletes it when it next restarts." /SD IDOK
        SetErrorLevel 2
    ${EndIf}
SectionEnd
