"""Pictures a test keeps for a person to look at (a screen, a card, a reference beside what the
program wrote). They are written only when PICTAVO_GRAB_DIR names a folder, into a subfolder per
topic, so that runs side by side never write one shared file and an ordinary run leaves nothing
behind. The C++ tests do the same through LookGrab.h."""

import os


def look_grab_folder(topic):
    """`topic`'s folder inside PICTAVO_GRAB_DIR, made on demand; None when the variable is unset
    or the folder cannot be made."""
    root = os.environ.get("PICTAVO_GRAB_DIR")
    if not root:
        return None
    folder = os.path.join(root, topic)
    try:
        os.makedirs(folder, exist_ok=True)
    except OSError:
        return None
    return folder
