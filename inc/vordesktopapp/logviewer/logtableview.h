#pragma once

class QTableView;

// The look both log viewer tables share: small monospace cells, 17-pixel rows, no frame, grid
// or row header; check boxes and tool tips through LogItemDelegate.
void vorSetupLogTableView(QTableView *view);
