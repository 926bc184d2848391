NumberOfEntries=1
file1 = http://h/a%20b
