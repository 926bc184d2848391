[playlist]
NumberOfEntries=2
File1=http://127.0.0.1:8000/live
Title1=Lantern FM
Length1=-1
File2=relative/backup
Version=2
