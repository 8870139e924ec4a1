#include <iostream>

int main() {
    std::cout << "QUENDORAX" << std::endl;
    return 0;
}
