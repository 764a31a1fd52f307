// Does nothing and exits with 0, which C++ implies when main has no return.
int main(){}
