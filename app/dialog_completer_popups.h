#pragma once

class QFileDialog;

namespace quenby {

// The file name completer of Qt's own file dialog fills its list from a file system model that
// loads in the background, and may show the list after the dialog has gone (a path typed
// quickly and Return): the list then stays over the window and takes its keys. Keeps every
// completer list of dialog hidden while the dialog is.
void KeepCompleterPopupsWithDialog(QFileDialog* dialog);

} // namespace quenby
