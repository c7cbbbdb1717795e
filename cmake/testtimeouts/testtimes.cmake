# Read by ctest once every test is known. Seconds each test took in a full parallel run on a
# loaded 8-core machine (load about 30 to 50; ctest's cost data), for the tests whose own timeout was
# less than five times that; ctest gives each five times its figure. A test that runs out of its
# timeout is killed without saying which wait it was in: the timeouts are safety nets far above
# the tests' own waits, which do say what they waited for.
#
# The journeys and the program's start-up: each set of journeys took 300 s and more (and ran out
# of its timeout there); the start-up test starts the program eleven times and took 445 s where it failed.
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

list(LENGTH _vve_test_seconds _vve_count)
math(EXPR _vve_last "${_vve_count} - 1")
foreach(_vve_at RANGE 0 ${_vve_last} 2)
  math(EXPR _vve_next "${_vve_at} + 1")
  list(GET _vve_test_seconds ${_vve_at} _vve_name)
  list(GET _vve_test_seconds ${_vve_next} _vve_seconds)
  math(EXPR _vve_timeout "${_vve_seconds} * 5")
  set_tests_properties(${_vve_name} PROPERTIES TIMEOUT ${_vve_timeout})
endforeach()
