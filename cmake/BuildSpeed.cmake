# What makes a full build cheaper on a small machine (./test.sh on two cores).
# Debug information is most of the compiler's output and of the linker's input; a build that
# only runs the tests does without it. The programs and the developer build keep it.
option(TAVRIN_DEBUG_INFO "Compile with debug information" ON)
if(NOT TAVRIN_DEBUG_INFO)
  add_compile_options(-g0)
endif()

# The sources are small and share heavy Qt and test headers; compiling a few together parses
# those headers once per batch instead of once per file.
option(TAVRIN_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(TAVRIN_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per batch of a unity build")
if(TAVRIN_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${TAVRIN_UNITY_BATCH_SIZE})
endif()

# Sources that define a file-local name (a helper, a constant) that another source of their target
# defines too are compiled on their own, so that no source sees another's helpers: a clash could
# fail to compile or, worse, pick another file's overload.
set(TAVRIN_UNITY_EXCLUDED
  src/common/frmAutoLogon.cpp
  src/common/frmCommTest.cpp
  src/common/frmDatePicker.cpp
  src/common/frmGoodInputBox.cpp
  src/common/frmPrintPreview.cpp
  src/common/frmSplash.cpp
  src/common/frmZipStatus.cpp
  src/controller/frmMain_Startup.cpp
  src/controller/frmSettings.cpp
  src/network/cCommandProcessor_Actions.cpp
  src/network/cCommandProcessor_Carts.cpp
  src/network/cCommandProcessor_Conditions.cpp
  src/network/cCommandProcessor_Pad.cpp
  src/network/cCommandProcessor_Player.cpp
  src/platform/audio/cPlayoutLogging.cpp
  src/platform/audio/cRecorder.cpp
  src/platform/audio/cSinkOutput.cpp
  src/settings/cSettings.cpp
  src/settings/frmCartGroups.cpp
  src/settings/frmSettings_Network.cpp
  src/shell/TavrinNet3_FN.cpp
  src/shell/cHardwareInputActions.cpp
  src/shell/frmMain_Startup.cpp
  src/shell/frmQuickWebBrowser.cpp
  src/shell/frmSupportFile_Make.cpp
  src/splits/cSplit_CartGroups.cpp
  src/splits/cSplit_LabelledImport.cpp
  src/splits/cSplit_LogFiles.cpp
  src/splits/cSplit_PlayerEvents.cpp
  src/splits/cSplit_SaveBreak.cpp
  src/splits/cSplits_CurrentItems.cpp
  src/splits/cSplits_Transport.cpp
  src/splitwindows/uLogPicture.cpp
  src/splitwindows/uLogPlayer.cpp
  tests/common/InputBoxTest.cpp
  tests/common/InternetTest.cpp
  tests/controller/e2e/ControllerLinkFloodTest.cpp
  tests/hardware/HardwareSettingsDialogTest.cpp
  tests/platform/writer/FileReplacementTest.cpp
  tests/platform/WarmHeapTest.cpp
  tests/platform/audio/HeardPlays.cpp
  tests/platform/audio/StreamPumpTest.cpp
  tests/platform/audio/StreamRemixTest.cpp
  tests/platform/links/LinkControlTest.cpp
  tests/platform/links/LinkFlowTest.cpp
  tests/settings/NetworkControlTest.cpp
  tests/settings/SettingsDialogTest.cpp
  tests/settings/SettingsTest.cpp
  tests/splits/ProgramLogsTest.cpp
  tests/splits/SplitBreaksTest.cpp
  tests/supportfile/SupportFilePackerTest.cpp
  tests/supportfile/SupportFileSecretsTest.cpp)

# Called once every target exists.
function(tavrin_apply_unity_exclusions)
  foreach(file ${TAVRIN_UNITY_EXCLUDED})
    get_filename_component(dir ${PROJECT_SOURCE_DIR}/${file} DIRECTORY)
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} DIRECTORY ${dir}
      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  # Each shot registers under a name made from its line number, which repeats across files.
  if(TARGET screenshots)
    set_target_properties(screenshots PROPERTIES UNITY_BUILD OFF)
  endif()
endfunction()

# moc reads only a target's own headers (nothing here generates one), so it need not wait until
# every library the target links is built: compiling starts sooner across targets.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)
