@echo off
rem Starts examdraw.exe in the folder of this file, keeps the window open at
rem the end until a key is pressed, and after a successful run opens the
rem newest result file (.rez) of the folder in Notepad.
rem Porneste examdraw.exe in dosarul acestui fisier, tine fereastra deschisa
rem la sfarsit pana la apasarea unei taste si, dupa o rulare reusita,
rem deschide in Notepad cel mai nou fisier cu rezultate (.rez) din dosar.
setlocal
cd /d "%~dp0"
examdraw.exe
rem Only status 0 is a success: a failure gives a negative errorlevel here.
set "status=%errorlevel%"
echo.
if not "%status%"=="0" goto failed
rem The newest .rez is the first one that "dir /o-d" lists.
set "newest="
for /f "delims=" %%f in ('dir /b /o-d *.rez 2^>nul') do if not defined newest set "newest=%%f"
if not defined newest goto done
echo Fisierul cu rezultatul / The result file:
echo   %newest%
start "" notepad "%newest%"
goto done
:failed
echo examdraw s-a oprit cu o eroare. Cautati in README.txt numarul dintre
echo paranteze din linia "forrtl" de mai sus (de exemplu 59).
echo examdraw stopped with an error. Look up in README.txt the number in
echo brackets on the "forrtl" line above (for example 59).
:done
echo.
pause
