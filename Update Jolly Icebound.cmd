@echo off
rem Updates Icebound, then starts it again; the player's name and settings stay in the
rem user folder, which the update never touches.
rem Arguments: the game's root folder, the game's process id, "-userdir=<folder>" or "".
rem The game runs this from a copy in <root>\_update, which is also the working folder.
rem The download address is the first line of <root>\Config\Update.url (https only). The
rem archive is checked whole before anything of the install changes: its SHA-256 must match the
rem one published beside it (<address>.sha256); it must list and unpack completely into a staging
rem folder; no member may leave the game folder (absolute names, drive letters, "..", links); it
rem may not hold the player's "Saved" folder or this "_update" folder; and the game's program
rem must be in it. Only then are the install's top-level entries replaced by the staged ones,
rem each old one kept aside until all new ones are in place, so a failure puts the old install
rem back. On any failure the reason goes to <root>\_update\failed.txt, which the game shows at
rem its next start, and the old game starts again.
setlocal EnableExtensions DisableDelayedExpansion
set "ROOT=%~1"
set "GAMEPID=%~2"
set "USEROPT=%~3"
set "WORK=%ROOT%\_update"
set "STAGE=%ROOT%\_update\stage"
set "OLD=%ROOT%\_update\old"
set /a WAITED=0
:wait
tasklist /FI "PID eq %GAMEPID%" 2>nul | find "%GAMEPID%" >nul || goto download
if %WAITED% GEQ 60 goto download
timeout /t 1 /nobreak >nul
set /a WAITED+=1
goto wait

:download
cd /d "%WORK%" || (set "REASON=the updater's folder is missing" & goto fail)
del /q failed.txt update.zip update.sha256 members.txt entries.txt 2>nul
if exist "%STAGE%" rmdir /s /q "%STAGE%"
if exist "%OLD%" rmdir /s /q "%OLD%"
set "URL="
set /p URL=<"%ROOT%\Config\Update.url"
if not "%URL:~0,8%"=="https://" (set "REASON=no https address in Config/Update.url" & goto fail)
curl.exe --fail --silent --show-error --location --proto =https --output update.zip "%URL%" || (set "REASON=the download failed" & goto fail)
curl.exe --fail --silent --show-error --location --proto =https --output update.sha256 "%URL%.sha256" || (set "REASON=the download's checksum could not be fetched" & goto fail)
set "EXPECTED="
for /f "tokens=1" %%h in (update.sha256) do if not defined EXPECTED set "EXPECTED=%%h"
set "ACTUAL="
for /f "skip=1 tokens=*" %%h in ('certutil -hashfile update.zip SHA256') do if not defined ACTUAL set "ACTUAL=%%h"
set "ACTUAL=%ACTUAL: =%"
if not defined EXPECTED (set "REASON=the download does not match its checksum" & goto fail)
if /i not "%EXPECTED%"=="%ACTUAL%" (set "REASON=the download does not match its checksum" & goto fail)

rem Every member's name, read to the end of the archive (a damaged archive fails here).
tar.exe -tf update.zip >members.txt 2>nul || (set "REASON=the download is damaged" & goto fail)
findstr /r /c:"^/" /c:"^\\" /c:"^.:" /c:"^\.\.$" /c:"^\.\./" /c:"^\.\.\\" /c:"/\.\./" /c:"\\\.\.\\" /c:"/\.\.\\" /c:"\\\.\./" /c:"/\.\.$" /c:"\\\.\.$" members.txt >nul && (set "REASON=the download holds files outside the game folder" & goto fail)
findstr /r /i /c:"^Saved$" /c:"^Saved/" /c:"^Saved\\" /c:"^\./Saved$" /c:"^\./Saved/" /c:"^_update$" /c:"^_update/" /c:"^_update\\" /c:"^\./_update$" /c:"^\./_update/" members.txt >nul && (set "REASON=the download would replace the player's saved data" & goto fail)

mkdir "%STAGE%" || (set "REASON=the staging folder could not be made" & goto fail)
tar.exe -xf update.zip -C "%STAGE%" 2>nul || (set "REASON=the download could not be unpacked completely" & goto fail)
dir /s /b /a:l "%STAGE%" >nul 2>nul && (set "REASON=the download holds links that point outside the game folder" & goto fail)
if not exist "%STAGE%\Icebound.exe" (set "REASON=the download holds no game program" & goto fail)

rem Replace the install entry by entry; the old entries wait in "old" until all new ones are in.
dir /b /a "%STAGE%" >entries.txt || (set "REASON=the download could not be unpacked completely" & goto fail)
mkdir "%OLD%" || (set "REASON=the old version could not be kept aside" & goto fail)
set "BROKEN="
for /f "usebackq eol=| delims=" %%e in ("%WORK%\entries.txt") do if not defined BROKEN (
  if exist "%ROOT%\%%e" move /y "%ROOT%\%%e" "%OLD%\%%e" >nul || set "BROKEN=the old version could not be replaced"
  if not defined BROKEN move /y "%STAGE%\%%e" "%ROOT%\%%e" >nul || set "BROKEN=the new version could not be put in place"
)
if defined BROKEN goto restore
rmdir /s /q "%STAGE%"
rmdir /s /q "%OLD%"
del /q update.zip update.sha256 members.txt entries.txt 2>nul
goto start

:restore
for /f "usebackq eol=| delims=" %%e in ("%WORK%\entries.txt") do (
  if exist "%OLD%\%%e" (
    if exist "%ROOT%\%%e" rmdir /s /q "%ROOT%\%%e" 2>nul || del /f /q "%ROOT%\%%e" 2>nul
    move /y "%OLD%\%%e" "%ROOT%\%%e" >nul
  ) else if not exist "%STAGE%\%%e" (
    rmdir /s /q "%ROOT%\%%e" 2>nul || del /f /q "%ROOT%\%%e" 2>nul
  )
)
set "REASON=%BROKEN%"

:fail
echo updater: %REASON% 1>&2
>"%WORK%\failed.txt" echo(%REASON%
if exist "%STAGE%" rmdir /s /q "%STAGE%"
if exist "%OLD%" rmdir /s /q "%OLD%"

:start
if defined USEROPT (start "" "%ROOT%\Icebound.exe" "%USEROPT%") else (start "" "%ROOT%\Icebound.exe")
