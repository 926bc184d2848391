[playlist]
File1=http://one.example/live
Title1=One
Length1=-1
File2=mms://two.example/stream
NumberOfEntries=2
