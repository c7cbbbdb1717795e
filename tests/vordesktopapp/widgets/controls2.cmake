vve_add_test(tst_vorlineedit SOURCES tst_vorlineedit.cpp LIBS vordesktopapp)
vve_add_test(tst_vorpopupmenubutton SOURCES tst_vorpopupmenubutton.cpp LIBS vordesktopapp)
vve_add_test(tst_vorcombobox SOURCES tst_vorcombobox.cpp LIBS vordesktopapp)
vve_add_test(tst_vorslider SOURCES tst_vorslider.cpp LIBS vordesktopapp)
