// Nothing of its own: the precompiled headers need a target that compiles them (CMakeLists.txt).
