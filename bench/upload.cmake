# The uploads against the loopback fake of the services (built with the tests' fakes).
if(TARGET vve_testservices)
  vve_add_bench(bench_upload SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_upload.cpp
                LIBS vve_upload vve_testservices vordesktopapp platform_secrets Qt5::Widgets)
endif()
