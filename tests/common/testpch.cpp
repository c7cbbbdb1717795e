// The program that makes the tests' shared precompiled header; it is never run.
int main()
{
    return 0;
}
