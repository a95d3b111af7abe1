// KorvelV1 gathers the data source, the input controls and the pages; each
// class registers its ProgID when its library loads.
