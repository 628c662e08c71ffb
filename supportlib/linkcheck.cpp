// The entry of a layer's link check (see CMakeLists.txt): the layer's
// objects are linked whole beside it, so every call they make must be
// answered by their own layer or one below.
int main() { return 0; }
