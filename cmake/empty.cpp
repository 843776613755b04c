// Nothing: the link checks of the module layers are made of their static libraries alone.
