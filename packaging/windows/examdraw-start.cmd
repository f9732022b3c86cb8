@echo off
rem Starts examdraw.exe in the folder of this file and keeps the window open
rem at the end until a key is pressed. After a complete run it names the
rem result file (.rez) that this run wrote and opens it in Notepad; after a
rem failure it explains the error; after control-C it says that the draw was
rem stopped and opens nothing.
rem Porneste examdraw.exe in dosarul acestui fisier si tine fereastra deschisa
rem la sfarsit pana la apasarea unei taste. Dupa o rulare completa arata
rem fisierul cu rezultatul (.rez) scris de aceasta rulare si il deschide in
rem Notepad; dupa o eroare o explica; dupa Ctrl+C spune ca tragerea a fost
rem oprita si nu deschide nimic.
rem
rem A file name is never part of a line that cmd parses: names are only
rem ever FOR variables, which cmd puts in after it has read the line.
rem Delayed expansion is off, so that a "!" in a name stays as it is, except
rem where two last lines of result files are compared: no name is in those
rem lines.
setlocal EnableExtensions DisableDelayedExpansion
set "here=%~dp0"
rem pushd also reaches a network folder (\\server\...), through a drive letter.
rem Whether it did is seen in the folder itself (not every cmd sets the status).
pushd "%here%" 2>nul
if not exist ".\%~nx0" goto no_folder
if not exist ".\examdraw.exe" goto no_program

rem The result files of the folder before the run, copied aside: afterwards
rem the one this run wrote has no copy, or a last line other than its copy's
rem (a new stamp, to the second, or a table cut short). Folders, other
rem extensions and dates in the future cannot pass for it. Each also leaves
rem its size and time (name.rez.print), which decide for a file that cannot
rem be copied before or after the run (another program holds it, sharing
rem nothing): it is this run's only if they changed.
set "saved=%TEMP%\examdraw-start-%RANDOM%%RANDOM%"
mkdir "%saved%" 2>nul
if not exist "%saved%\" set "saved="
call :choose_letter
if defined saved for %%%letter% in (*.rez) do (
  if /i "%%~x%letter%"==".rez" copy /b "%%~%letter%" "%saved%\" >nul 2>nul
  if /i "%%~x%letter%"==".rez" echo %%~z%letter% %%~t%letter% .>"%saved%\%%~nx%letter%.print"
)

.\examdraw.exe
rem Only status 0 is a complete run; a severe error is C0000000 hex plus its
rem number (a negative errorlevel here); 1 is control-BREAK, 2 a closed window.
set "status=%errorlevel%"
echo/
if "%status%"=="1" goto stopped
if "%status%"=="2" goto stopped
rem A status above 2 is not the program's own: Windows could not start it.
if %status% GTR 2 goto not_started
if not "%status%"=="0" goto failed
rem The run may have added a name that holds the letter chosen before it.
call :choose_letter
if not defined saved goto no_listing

rem Control-C ends the program with status 0 too: then no file, or one that
rem does not end with the stamp, was written.
set "showing="
call :scan
if "%written_count%"=="0" goto stopped
if not "%written_count%"=="1" goto several
if not defined written_complete goto stopped
echo Fisierul cu rezultatul / The result file:
set "showing=yes"
call :scan
goto done

:stopped
echo Tragerea a fost oprita inainte de sfarsit: nu se deschide niciun fisier.
echo The draw was stopped before its end: no file is opened.
if "%written_count%"=="1" if not defined written_complete call :show_incomplete
echo/
call :explain 200
goto done

:failed
set /a "number=status & 65535"
echo Tabelul de numere de mai sus este pentru programatorii examdraw.
echo The table of numbers above is for the developers of examdraw.
echo/
echo examdraw s-a oprit cu eroarea %number%. Ce inseamna si ce puteti face:
echo examdraw stopped with error %number%. What it means and what to do:
echo/
call :explain %number%
goto done

:not_started
echo examdraw.exe nu a putut fi pornit (cod %status%): nu s-a facut nicio
echo tragere si nu s-a scris niciun fisier. Verificati ca examdraw.exe mai este
echo in acest dosar si ca antivirusul nu l-a blocat sau mutat in carantina
echo (cautati-l in istoricul antivirusului), apoi porniti din nou
echo examdraw-start.cmd. Daca tot nu porneste, dezarhivati din nou fisierul
echo .zip descarcat de pe pagina proiectului.
echo examdraw.exe could not be started (code %status%): no draw was made and no
echo file was written. Check that examdraw.exe is still in this folder and that
echo the antivirus has not blocked it or moved it to quarantine (look for it in
echo the antivirus's history), then start examdraw-start.cmd again. If it still
echo does not start, extract the .zip from the project's page again.
goto done

:several
echo In timpul tragerii s-au schimbat mai multe fisiere .rez din acest dosar;
echo lansatorul nu stie care este al dumneavoastra si nu deschide niciunul.
echo Several .rez files of this folder changed during the draw; the launcher
echo cannot tell which one is yours and opens none.
goto done

:no_listing
echo Lansatorul nu a putut face lista fisierelor .rez in dosarul temporar
echo (TEMP) si nu deschide niciun fisier: cautati-l in acest dosar.
echo The launcher could not list the .rez files in the temporary folder (TEMP)
echo and opens no file: look for it in this folder.
goto done

:done
rem Copies of read-only files are read-only too: /f removes them all the same.
if defined saved del /f /q "%saved%\*" 2>nul
if defined saved rd /s /q "%saved%" 2>nul
popd
echo/
pause
exit /b 0

:no_folder
echo Lansatorul nu poate deschide dosarul in care se afla:
echo The launcher cannot open the folder it is in:
call :show_here
echo Copiati dosarul examdraw pe discul calculatorului (de exemplu in
echo Documente) si porniti examdraw-start.cmd de acolo.
echo Copy the examdraw folder to this computer's disk (for example to
echo Documents) and start examdraw-start.cmd from there.
echo/
pause
exit /b 1

:no_program
echo examdraw.exe nu se afla in acelasi dosar cu acest lansator. Dezarhivati
echo intai tot fisierul .zip (clic dreapta pe el, "Extragere totala..."), apoi
echo porniti examdraw-start.cmd din dosarul extras.
echo examdraw.exe is not next to this launcher. Extract the whole .zip first
echo (right-click it, "Extract All..."), then start examdraw-start.cmd from
echo the extracted folder.
popd
echo/
pause
exit /b 1

:examine
rem A result file of the folder is in "saved" as now.tmp, and its copy from
rem before the run as was.tmp, if it had one. It was written by this
rem run when it had none or its last line differs; it is complete when its
rem last line is a stamp, six numbers (" 2026-12-14   18:17:01"): no other
rem line of a result file splits into six parts at "-", ":" and blanks.
rem Its size and time are in print.tmp, and from before the run in
rem then.tmp: they decide instead when it could not be copied now or then.
rem They are read under those fixed names from their own folder: not every
rem cmd takes a quoted name in for /f. The folder's name is read with delayed
rem expansion off, which would drop a "!" in it.
setlocal
set "result="
set "stamp="
set "last_now="
set "last_was="
set "by_print="
set "print_now="
set "print_then="
pushd "%saved%"
if exist now.tmp for /f "tokens=1-7* delims=-: " %%a in (now.tmp) do (
  set "last_now=%%a %%b %%c %%d %%e %%f %%g %%h"
  set "stamp="
  if not "%%f"=="" if "%%g"=="" set "stamp=yes"
)
if exist was.tmp for /f "tokens=1-7* delims=-: " %%a in (was.tmp) do (
  set "last_was=%%a %%b %%c %%d %%e %%f %%g %%h"
)
if exist then.tmp for /f "delims=" %%a in (then.tmp) do set "print_then=%%a"
for /f "delims=" %%a in (print.tmp) do set "print_now=%%a"
if not exist now.tmp set "by_print=yes"
if not exist was.tmp set "by_print=yes"
popd
setlocal EnableDelayedExpansion
if not defined by_print if not "!last_now!"=="!last_was!" set "result=yes"
if defined by_print if not "!print_now!"=="!print_then!" set "result=yes"
endlocal & set "result=%result%"
endlocal & set "changed=%result%" & set "complete=%stamp%"
exit /b 0

:scan
rem Goes through the result files of the folder and counts in
rem "written_count" those that this run wrote ("written_complete": the last
rem of them ends with its stamp). With "showing" set, names the first of
rem them and opens it in Notepad when it is complete.
set "written_count=0"
set "written_complete="
set "shown="
for %%%letter% in (*.rez) do (
  if /i "%%~x%letter%"==".rez" (
    del /f /q "%saved%\now.tmp" "%saved%\was.tmp" "%saved%\then.tmp" 2>nul
    copy /b /y "%%~%letter%" "%saved%\now.tmp" >nul 2>nul
    if exist "%saved%\%%~nx%letter%" copy /b /y "%saved%\%%~nx%letter%" "%saved%\was.tmp" >nul 2>nul
    if exist "%saved%\%%~nx%letter%.print" copy /b /y "%saved%\%%~nx%letter%.print" "%saved%\then.tmp" >nul 2>nul
    echo %%~z%letter% %%~t%letter% .>"%saved%\print.tmp"
    call :examine
    if defined changed (
      set /a written_count+=1
      set "written_complete="
      if defined complete set "written_complete=yes"
      set "show_this="
      if defined showing if not defined shown set "show_this=yes"
      if defined show_this set "shown=yes"
      if defined show_this echo   %%~%letter%
      if defined show_this if defined complete start "" "%SystemRoot%\System32\notepad.exe" "%%~%letter%"
    )
  )
)
exit /b 0

:show_incomplete
echo Fisierul creat de aceasta rulare a ramas gol sau incomplet:
echo The file this run began stays empty or incomplete:
set "showing=yes"
call :scan
exit /b 0

:show_here
for %%d in ("%here%") do echo   %%~d
exit /b 0

:choose_letter
rem The letter of the loops over the folder's files. cmd puts a loop
rem variable's value into the line and reads that again: wine's cmd took the
rem "%r" in a name such as 100%rezultat.rez for the variable once more,
rem without end. So the loops use a letter that follows "%" in no name here
rem (none of the letters that also stand for parts of a name, as in %%~nx).
rem Without one free, nothing is listed.
set "letter="
for %%c in (r q j k w y v u b g h m l o c i e) do (
  if not defined letter call :try_letter %%c
)
if defined letter exit /b 0
set "letter=r"
if defined saved rd /s /q "%saved%" 2>nul
set "saved="
exit /b 0

:try_letter
rem The pattern is made as the line is read: "*%r*" for the letter r.
if not exist "*%%%~1*" set "letter=%~1"
exit /b 0

rem The lines below are written from docs/error-explanations.txt by
rem tools/error_explanations.cpp: change the table, not these lines.
:explain
if "%~1"=="24" goto explain_24
if "%~1"=="59" goto explain_59
if "%~1"=="64" goto explain_64
if "%~1"=="22" goto explain_22
if "%~1"=="179" goto explain_179
if "%~1"=="41" goto explain_41
if "%~1"=="43" goto explain_43
if "%~1"=="29" goto explain_29
if "%~1"=="9" goto explain_9
if "%~1"=="47" goto explain_47
if "%~1"=="30" goto explain_30
if "%~1"=="42" goto explain_42
if "%~1"=="38" goto explain_38
if "%~1"=="28" goto explain_28
if "%~1"=="39" goto explain_39
if "%~1"=="200" goto explain_200
goto explain_other
:explain_24
echo Eroarea 24, "end-of-file during read". Raspunsurile s-au terminat inainte ca
echo programul sa primeasca tot ce ii trebuie: ati apasat Ctrl+Z si Enter (Windows)
echo sau Ctrl+D (Linux), raspunsurile veneau dintr-un fisier prea scurt, sau un
echo apostrof nu a fost inchis. Incepeti din nou si scrieti ambele raspunsuri.
echo/
echo Error 24, "end-of-file during read". The answers ended before the program had
echo what it needed: you pressed Ctrl+Z and Enter (Windows) or Ctrl+D (Linux), the
echo answers came from a file that is too short, or an apostrophe was never
echo closed. Start again and type both answers.
exit /b 0
:explain_59
echo Eroarea 59, "list-directed I/O syntax error". Raspunsul nu este un numar acolo
echo unde trebuie un numar: litere sau alte semne in numarul de studenti (douazeci,
echo 25x, abc), un semn + sau - singur, o paranteza. Sau un cod de grupa mai lung
echo de 2049 de caractere. Incepeti din nou si scrieti numarul in cifre.
echo/
echo Error 59, "list-directed I/O syntax error". The answer is not a number where a
echo number is needed: letters or other signs in the count (seven, 25x, abc), a
echo lone sign, a bracket. Or a group code longer than 2049 characters. Start again
echo and type the count in digits.
exit /b 0
:explain_64
echo Eroarea 64, "input conversion error". Numarul de studenti arata ca un numar,
echo dar nu poate fi folosit: un semn la mijloc (5-3), un numar de peste circa doua
echo miliarde sau un numar intre apostrofuri ('25'). Incepeti din nou si scrieti
echo numarul numai cu cifre.
echo/
echo Error 64, "input conversion error". The count looks like a number but cannot
echo be used: a sign in the middle (5-3), a number beyond about two billion, or a
echo count in apostrophes ('25'). Start again and type the count in digits only.
exit /b 0
:explain_22
echo Eroarea 22, "input record too long". Un rand de raspuns a fost atat de lung
echo incat calculatorul nu a avut memorie pentru el; se intampla doar cand
echo raspunsurile vin dintr-un fisier, nu cand le scrieti. Incepeti din nou si
echo scrieti fiecare raspuns pe un rand scurt.
echo/
echo Error 22, "input record too long". An answer line was so long that the
echo computer had no memory for it; this happens only when the answers come from a
echo file, not when you type them. Start again with each answer on a short line.
exit /b 0
:explain_179
echo Eroarea 179, "Cannot allocate array - overflow on array size calculation".
echo Numarul de studenti este prea mare: programul trage la sorti pentru cel mult
echo 12.485.370 de studenti. Verificati numarul scris si incepeti din nou.
echo/
echo Error 179, "Cannot allocate array - overflow on array size calculation". The
echo count is too large: the program draws for at most 12,485,370 students. Check
echo the number you typed and start again.
exit /b 0
:explain_41
echo Eroarea 41, "insufficient virtual memory". Calculatorul nu a avut memoria de
echo care rularea avea nevoie, de obicei pentru ca numarul de studenti este mult
echo prea mare. Verificati numarul, inchideti alte programe si incepeti din nou.
echo/
echo Error 41, "insufficient virtual memory". The computer did not have the memory
echo the run needed, usually because the count is far too large. Check the count,
echo close other programs and start again.
exit /b 0
:explain_43
echo Eroarea 43, "file name specification error". Sistemul a refuzat numele
echo fisierului cu rezultatul. Pe Windows codul grupei nu poate contine
echo : * ? " < > | si nici nu poate numi, dupa o bara oblica, un dispozitiv al
echo sistemului (\NUL, \AUX, \CON, \PRN, \COM1, \LPT1 si altele de acest fel);
echo o litera pe care sistemul nu o poate scrie intr-un nume de fisier da si ea
echo aceasta eroare (sectiunea 8). Sau codul grupei a lipsit: o virgula sau o
echo bara oblica singura ca raspuns. Incepeti din nou cu un cod numai din litere
echo si cifre.
echo/
echo Error 43, "file name specification error". The system refused the name of the
echo result file. On Windows a group code must not contain : * ? " < > |, nor name
echo a device of the system after a slash (\NUL, \AUX, \CON, \PRN, \COM1, \LPT1
echo and the like), and a letter the system cannot write in a file name gives this
echo error too (section 8). Or the group code was left out: a lone comma or slash
echo as the answer. Start again with a code of plain letters and digits.
exit /b 0
:explain_29
echo Eroarea 29, "file not found". Codul grupei, scris intre apostrofuri, contine o
echo bara oblica (/ sau \) si numeste astfel un dosar care nu exista: pentru 'a/b',
echo dosarul "Numere de ordine - Grupa a". Incepeti din nou cu un cod fara bare
echo oblice.
echo/
echo Error 29, "file not found". The group code, written in apostrophes, holds a
echo slash or backslash and so names a folder that does not exist: for 'a/b', the
echo folder "Numere de ordine - Grupa a". Start again with a code without slashes.
exit /b 0
:explain_9
echo Eroarea 9, "permission to access file denied". Fisierul nu poate fi creat in
echo acest dosar (de exemplu C:\Program Files, un stick protejat la scriere sau
echo dosarul altui utilizator), sau acolo exista un dosar cu exact numele
echo fisierului. Rulati programul intr-un dosar al dumneavoastra, de exemplu
echo Documente.
echo/
echo Error 9, "permission to access file denied". The file may not be created in
echo this folder (for example C:\Program Files, a write-protected stick or someone
echo else's folder), or a folder with exactly the file's name is there. Run the
echo program in a folder of your own, such as Documents.
exit /b 0
:explain_47
echo Eroarea 47, "write to READONLY file". Fisierul acestei grupe este doar pentru
echo citire, pentru ca l-ati marcat astfel ca sa-l pastrati (sectiunea 6). A ramas
echo neschimbat. Copiati-l in alta parte sau scoateti marcajul "Doar in citire" si
echo incepeti din nou.
echo/
echo Error 47, "write to READONLY file". The file for this group is read-only,
echo because you made it so to keep it (section 6). It was left unchanged. Copy
echo it elsewhere, or remove the read-only mark, and start again.
exit /b 0
:explain_30
echo Eroarea 30, "open failure". Fisierul este folosit (deschis) de alt program: o
echo alta rulare pentru aceeasi grupa in acelasi moment, sau un program care il are
echo deschis pentru scriere. Inchideti acel program sau asteptati sa se incheie
echo acea rulare, apoi incepeti din nou. Tot asa se incheie o rulare al carei
echo ecran este redirectionat (cu ^>) chiar in acest fisier: redirectionati
echo ecranul in alt fisier.
echo/
echo Error 30, "open failure". The file is held by another program: another run
echo for the same group at the same moment, or a program that has it open for
echo writing. Close that program or wait for that run to end, then start again.
echo A run whose screen is redirected (with ^>) into this very file ends the same
echo way: redirect the screen into another file.
exit /b 0
:explain_42
echo Eroarea 42, "no such device". Unitatea pe care se afla dosarul nu mai este
echo disponibila, de exemplu un stick USB sau o unitate de retea care a fost
echo scoasa. Rulati programul intr-un dosar de pe discul calculatorului.
echo/
echo Error 42, "no such device". The drive or device of the folder is not there,
echo for example a USB stick or a network drive that was removed. Run the program
echo in a folder on the computer's own disk.
exit /b 0
:explain_38
echo Eroarea 38, "error during write". Fisierul (unit 1) nu a putut fi scris, de
echo exemplu pentru ca discul este plin sau stick-ul a fost scos; fisierul poate fi
echo incomplet. Daca mesajul arata unit -1, textul nu a putut fi afisat pe ecran.
echo Eliberati spatiu sau folositi alt dosar si rulati din nou: noua rulare
echo inlocuieste fisierul incomplet.
echo/
echo Error 38, "error during write". The file (unit 1) could not be written, for
echo example because the disk is full or the stick was removed; the file may be
echo incomplete. With unit -1 the screen output could not be written. Free some
echo space or use another folder, and run again: the new run replaces the
echo incomplete file.
exit /b 0
:explain_28
echo Eroarea 28, "CLOSE error". Fisierul nu a putut fi inchis cum trebuie, de
echo exemplu pentru ca stick-ul sau unitatea de retea a disparut in ultimul moment.
echo Verificati ca fisierul se incheie cu randul cu data si ora; daca nu, rulati
echo din nou intr-un dosar de pe discul calculatorului.
echo/
echo Error 28, "CLOSE error". The file could not be closed properly, for example
echo because the stick or network drive went away at the last moment. Check that
echo the file ends with the date and time line; if not, run again in a folder on
echo the computer's own disk.
exit /b 0
:explain_39
echo Eroarea 39, "error during read". Sistemul nu a putut citi raspunsurile
echo dumneavoastra, de exemplu pentru ca fereastra tocmai se inchidea. Incepeti din
echo nou intr-o fereastra noua.
echo/
echo Error 39, "error during read". The system could not read your answers, for
echo example because the window was being closed. Start again in a new window.
exit /b 0
:explain_200
echo Eroarea 200, "program aborting due to control-C event" (sau control-BREAK,
echo window-CLOSE). Ati apasat Ctrl+C sau Ctrl+Break, sau ati inchis fereastra,
echo inainte de sfarsit. Nu este o defectiune. Daca l-ati oprit in timpul
echo intrebarilor, programul nu a scris nimic; daca l-ati oprit mai tarziu,
echo fisierul poate fi gol sau incomplet, iar lansatorul nu il deschide. Incepeti
echo din nou cand doriti.
echo/
echo Error 200, "program aborting due to control-C event" (or control-BREAK,
echo window-CLOSE). You pressed Ctrl+C or Ctrl+Break, or closed the window, before
echo the end. This is not a fault. Stopped during the questions, the program has
echo written nothing; stopped later, the file may be empty or incomplete, and the
echo launcher does not open it. Start again when you want.
exit /b 0
:explain_other
echo Orice alt numar, de exemplu 157 ("Program Exception"), este o defectiune a
echo programului: va rugam sa o semnalati la https://examdraw.example/issues, cu
echo tot mesajul si tabelul de sub el.
echo/
echo Any other number, such as 157 ("Program Exception"), is a fault in the
echo program: please report it at https://examdraw.example/issues with the whole
echo message and the table under it.
exit /b 0
