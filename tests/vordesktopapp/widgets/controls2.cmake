vve_add_test(tst_vorlineedit SOURCES tst_vorlineedit.cpp LIBS vordesktopapp)
