@echo off
rem Updates Icebound in place, then starts it again; the player's name and settings stay in the
rem user folder, which the update never touches.
rem Arguments: the game's root folder, the game's process id, "-userdir=<folder>" or "".
rem The download address is the first line of <root>\Config\Update.url (https only); the archive
rem is unpacked only when its SHA-256 matches the one published beside it (<address>.sha256).
setlocal EnableExtensions
set "ROOT=%~1"
set "GAMEPID=%~2"
set "USEROPT=%~3"
set /a WAITED=0
:wait
tasklist /FI "PID eq %GAMEPID%" 2>nul | find "%GAMEPID%" >nul || goto download
if %WAITED% GEQ 60 goto download
timeout /t 1 /nobreak >nul
set /a WAITED+=1
goto wait
:download
set "URL="
set /p URL=<"%ROOT%\Config\Update.url"
if not "%URL:~0,8%"=="https://" (echo updater: no https address in "%ROOT%\Config\Update.url" & exit /b 1)
curl.exe --fail --silent --show-error --location --proto =https --output update.zip "%URL%" || exit /b 1
curl.exe --fail --silent --show-error --location --proto =https --output update.sha256 "%URL%.sha256" || exit /b 1
set "EXPECTED="
for /f "tokens=1" %%h in (update.sha256) do if not defined EXPECTED set "EXPECTED=%%h"
set "ACTUAL="
for /f "skip=1 tokens=*" %%h in ('certutil -hashfile update.zip SHA256') do if not defined ACTUAL set "ACTUAL=%%h"
set "ACTUAL=%ACTUAL: =%"
if /i not "%EXPECTED%"=="%ACTUAL%" (echo updater: the download does not match its checksum & exit /b 1)
tar.exe -xf update.zip -C "%ROOT%" || exit /b 1
if defined USEROPT (start "" "%ROOT%\Icebound.exe" "%USEROPT%") else (start "" "%ROOT%\Icebound.exe")
