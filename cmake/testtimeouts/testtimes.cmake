# Read by ctest once every test is known. Seconds each test took in a full parallel run on a
# loaded 8-core machine (load about 30 to 50; ctest's cost data), for the tests whose own timeout was
# less than five times that; ctest gives each five times its figure. A test that runs out of its
# timeout is killed without saying which wait it was in: the timeouts are safety nets far above
# the tests' own waits, which do say what they waited for.
#
# The journeys and the program's start-up: each set of journeys took 300 s and more (and ran out
# of its timeout there); the start-up test starts the program eleven times and took 445 s where it failed.
# Sets a property of each test in a list of test names and seconds: the seconds times factor.
function(_vve_set_from_seconds property factor)
  list(LENGTH ARGN _vve_count)
  math(EXPR _vve_last "${_vve_count} - 1")
  foreach(_vve_at RANGE 0 ${_vve_last} 2)
    math(EXPR _vve_next "${_vve_at} + 1")
    list(GET ARGN ${_vve_at} _vve_name)
    list(GET ARGN ${_vve_next} _vve_seconds)
    math(EXPR _vve_value "${_vve_seconds} * ${factor}")
    set_tests_properties(${_vve_name} PROPERTIES ${property} ${_vve_value})
  endforeach()
endfunction()

set(_vve_test_seconds
    tst_journeys_xvfb 300
    tst_journeys_clip_xvfb 300
    tst_journeys_projects_xvfb 310
    tst_journeys_services_xvfb 300
    tst_journeys_maintenance_xvfb 300
    tst_startup 300
    tst_clippropertieswidget_sheet_2x 41
    tst_clippropertieswidget_xvfb 44
    tst_clipsscrollarea_xvfb 31
    tst_dndvisualizer_xvfb 35
    tst_dndvisualizer_xvfb_2x 74
    tst_exportproject 169
    tst_googleuploads 71
    tst_mainwindowpages_xvfb 72
    tst_mediaencoder 230
    tst_player 72
    tst_playersoundserver 261
    tst_playerpipeline 127
    tst_protimelinescene 200
    tst_resizeroverlay_xvfb 37
    tst_sourcereader 65
    tst_thumbgenerator 78
    vve_program_style_sheet 15
    vve_style_sheet 14
    vve_style_sheet_2x 23)

_vve_set_from_seconds(TIMEOUT 5 ${_vve_test_seconds})

# The order tests start in. Without cost data of its own (a fresh clone) ctest starts them in the
# order they were added, and on a small machine a long test that starts last keeps the run
# going alone at its end. Seconds each of the longer tests took in a CI run on 2 cores; ctest
# starts the costly ones first, and its own cost data takes over once a run has left some.
set(_vve_test_cost
    tst_playersoundserver 152
    tst_exportdialog 136
    tst_uploadcontroller 109
    tst_journeys_xvfb 75
    tst_exportload 67
    tst_journeys_projects_xvfb 66
    tst_journeys_clip_xvfb 63
    tst_mediaencoder 58
    tst_protimelinescene 56
    tst_journeys_services_xvfb 55
    tst_exportproject 43
    tst_journeys_maintenance_xvfb 41
    tst_audiomovehandle_xvfb 37
    tst_googleuploads 37
    tst_startup 37
    tst_mainwindowpages_xvfb 35
    tst_exportdialog_xvfb_scaled 35
    tst_playerpipeline 30
    tst_simpletimelinewidget_xvfb 23
    tst_mainwindowpages 22
    tst_privatetextpage 22
    tst_exportdialog_xvfb 21
    tst_dropbox 21
    tst_mainwindowinput_xvfb 20
    tst_simpletimelinewidget 17
    tst_sourcereader 17
    tst_simpletimelinetrackwidget_xvfb 16
    tst_vornotificationmanager_xvfb 16
    tst_playeraudio 16
    tst_vornotificationmanager 16
    tst_thumbgenerator 15
    tst_player 15
    tst_dndvisualizer_xvfb_2x 15
    tst_clippropertieswidget_xvfb 15
    tst_protimelineview_xvfb 15
    tst_clipsscrollarea_xvfb 14
    tst_mediawriters 13
    tst_application 12
    tst_dndvisualizer_xvfb 12
    tst_ffmpegremuxer 12
    tst_mfreadervideo 12
    tst_clipsscrollarea 11
    tst_mainwindowinput 11
    tst_myvideoslibrary_xvfb 11
    tst_vorapplication 11
    tst_clippropertieswidget_sheet_2x 11
    tst_mediaprocessor 10
    tst_transitionpopup_xvfb 10
    tst_simpletimelinetrackwidget_2x 10
    tst_settingsdialog 9
    tst_servicemodewindow_xvfb_scaled 9
    tst_mainwindow_xvfb_large 9
    tst_medialibrarywidget_xvfb 9
    tst_medialibraryview_xvfb 9
    tst_mainwindow_xvfb_narrow 9
    tst_textsheet 9
    tst_metricsender 8
    tst_audiolayer 8
    tst_mainwindowinput_xvfb_scaled 8
    tst_clippropertieswidget 8)
_vve_set_from_seconds(COST 1 ${_vve_test_cost})
