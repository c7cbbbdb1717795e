# The library's effect and transition programs (programs/) are registered by the shader
# catalogue, so the engine links them.
list(APPEND VVE_FOLDER_PUBLIC_LIBS vve_dxprograms)
