// An empty program linked with one whole layer library and the layers below
// it: the build fails here when that layer calls into a layer above it.
int main() { return 0; }
