#pragma once

// Installs the user interface's model maker in the animator's factory: the
// video model ("video"). Start-up and tests call it once; calling it again
// does nothing.
void InstallUiModels();
