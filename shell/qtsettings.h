#pragma once

// Qt keeps settings of its own in the user's configuration folder, in a file
// other users may read: the file dialog writes there the folders it visited,
// which tells where the user's pictures, and so the secret's picture, lie.
// This program keeps none of them. Called once, before any window exists.
void DiscardQtSettings();
