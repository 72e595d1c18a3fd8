#!/usr/bin/env bash
# Builds the programs that hold the tests of the crash, shutdown and hostile-file faults
# with AddressSanitizer and UBSan, in a build folder of their own, and runs exactly those
# tests: core tests directly, window tests each program on a virtual display of its own.
# Any finding fails the run, also one in a child process whose exit the test does not see:
# every report is written to a log folder, and a run that leaves a report there fails.
# The test command does not run this (the build takes long on a small machine).
# Usage: sanitize.sh [BUILD_DIR] [TARGETS...]
#   BUILD_DIR  the build folder (default build-asan beside the sources)
#   TARGETS    the programs to build, and so whose tests run (default: all of the table)
#   CANTIVO_JOBS  build jobs (3)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-asan}
[ $# -gt 0 ] && shift
case $build in /*) ;; *) build=$PWD/$build ;; esac

# The tests, by program: a regular expression of ctest test names each.
declare -A core=(
  [frame_tests]='^ScriptChecksCut\.'
  [model_tests]='^(LayoutBounds|DamagedTitles|SaveKillLoop|PowerPointItem|PowerPointConversion)\.|^Packer\.Repla'
  [editor_tests]='^TextControl\.ExtremeSizes|^TextControlTest\.FitFontToPage'
  [media_tests]='^PictureFile\.|^PptxReader\.'
  [platform_tests]='^Archive\.'
)
declare -A gui=(
  [platform_gui_tests]='^WebViewEngine\.'
  [controls_gui_tests]='^ModalQuestions\.|^BaseDialogKeys\.EnterAndEscapeNeitherCloseNorPressTheDefaultButton$|^TooltipCombo\.ListRowsAndChildrenUnderAPoint$'
  [editor_gui_tests]='^TextWindowTest\.TypingEnterKeysAndTheEnds$|^TextDialogsTest\.CancelAndARefusingControlChangeNothing$'
  [model_gui_tests]='^Clipboard\.ScriptReadableBySecondProcess$|^ScriptPropertiesSheet\.FilterChecksAndCopiedLists$'
  [firing_gui_tests]='^CueEditingGui\.PastesABlockWrittenByAnotherProcess$'
  [output_gui_tests]='^ViewerPropertiesDlgTest\.OpeningShowsTheRecord$|^PictureToolbarWindow\.OpensWithItsControlsAndObservesTheMediaData$|^StageEditTest\.TypingTellsTheParentOnceUntilTheCommit$'
  [frame_gui_tests]='^ScriptViewTest\.(FileNewChosenWhileThePaginationQuestionWaits|AScriptClosedWhileThePaginationQuestionWaits|AScriptThatCannotBeOpened|AScriptNamingSomethingThatIsNoPresentation)|^ScriptDropTest\.(AScriptFileDroppedIsOpenedCopiedOrLeftAlone|AQuestionWhoseDocumentWentAwayAnswersCancel)|^ScriptClipboardTest\.ThePasteEnablingNeverWaitsOnTheWindowSystem|^WorkspacesTest\.TheViewersSaveTheirSettingsBeforeTheMainWindowIsDestroyed|^PaneFixture\.DropRules$|^CueDropToolBarTest\.RightButtonDropAsksCopyOrCancel|^ReportPaintingTest\.TipsFollowTheMouseAndTheExpanderSaysWhatComesNext|^ScriptPrintingTest\.(PreviewShowsThePagesOfTheJob|ThumbnailsOnlyTenMediaCuesAtFivePerPageMakeTwoPages)'
  [app_gui_tests]='^(ScriptChecksShutdownGui|HandOverGui)\.|^CueBoxWiringTest\.(ANewSongWithoutTheWizardIsHandedToTheBox|BuiltInItemsOpenAndTakeTheAppliedCopyBack)|^SongImportRoadTest\.SeveralSongsFromAFinderReloadEverySongView|^KeyedOutputTest\.TheCueDeckFiresAPictureOntoTheOutputAndItsLinkOnlyPreviews'
  [online_gui_tests]='^(SongDownloadTest|AuthorisationTest)\.'
  [cueeditor_bars_gui_tests]='^TextToolsTest\.'
  [discprobe_engine_gui_tests]='^DiscprobeWindow\.(TheTextDumpGivesEachLanguageOfTheDisc|NoDiscIsTracedWithoutACrash)$'
  [cueeditor_box_gui_tests]='^CueBoxTest\.DeletingTheOpenedCueClosesTheBoxWithoutTouchingIt$|^CueBoxReloadTest\.'
  [decks_dragdrop_tests]='^BibleDragGui\.AHitOrThePassageDraggedToAnotherProgramArrivesAsOneBibleCue$'
)
# Programs the tests start.
declare -A helpers=([model_tests]=model_save_loop [app_gui_tests]=cantivo)

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${!core[@]}" "${!gui[@]}")
build_targets=()
for t in "${targets[@]}"; do
  if [ -z "${core[$t]:-}${gui[$t]:-}" ]; then
    echo "sanitize.sh: $t holds none of the tests this run checks" >&2
    exit 2
  fi
  build_targets+=("$t" ${helpers[$t]:-})
done

logs=$(mktemp -d /tmp/sanitize.XXXXXX)
trap 'rm -rf "$logs"' EXIT
# The build runs test programs too (to list their tests): the same options apply there.
# intercept_tls_get_addr=0: this compiler's runtime takes some thread-local blocks of a library
# opened with dlopen for ones with a header of an old C library, and reads a bogus range
# from before them; the leak check at exit then crashes ("Tracer caught signal 11") in
# every program that ran the web engine's threads. The leak check works without it.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0:log_path=$logs/report"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$logs/report"
export LSAN_OPTIONS="suppressions=$top/scripts/sanitize.supp:print_suppressions=0"

CANTIVO_JOBS=${CANTIVO_JOBS:-3} CANTIVO_BUILD_DIR="$build" CANTIVO_TARGETS="${build_targets[*]}" \
  "$top/scripts/build.sh" -DCANTIVO_SANITIZE=ON -DCANTIVO_WERROR=ON || exit 1
rm -f "$logs"/report.*

cd "$build" || exit 1
status=0
for t in "${targets[@]}"; do
  [ -n "${core[$t]:-}" ] || continue
  echo "== $t"
  ctest -R "${core[$t]}" --output-on-failure --no-tests=error -j"${CANTIVO_JOBS:-3}" || status=1
done
# Window test programs side by side, each on a display of its own; a program's tests one at
# a time, since they share its focus and pointer.
pids=()
for t in "${targets[@]}"; do
  [ -n "${gui[$t]:-}" ] || continue
  "$top/scripts/with-xvfb.sh" ctest -R "${gui[$t]}" --output-on-failure --no-tests=error -j1 \
    >"$logs/$t.log" 2>&1 &
  pids+=("$!:$t")
done
for p in "${pids[@]}"; do
  wait "${p%%:*}" || status=1
  echo "== ${p#*:}"
  cat "$logs/${p#*:}.log"
done

found=0
for report in "$logs"/report.*; do
  [ -e "$report" ] || continue
  found=1
  echo "== sanitizer report $(basename "$report")"
  cat "$report"
done
[ $found -eq 0 ] || status=1
if [ $status -eq 0 ]; then echo "sanitize.sh: clean"; else echo "sanitize.sh: FAILED" >&2; fi
exit $status
